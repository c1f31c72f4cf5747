// What a screen reader gets from the wizard's windows: given a window title, walks every
// visible window of that title and its child windows, and prints
//
//   window TITLE
//   text CLASS TEXT          every visible window that shows a text (labels, buttons,
//                            group frames), the text as WM_GETTEXT gives it
//   input CLASS NAME         every visible edit, drop-down list, list box and progress
//                            bar, with the name a screen reader reads for it
//   unnamed CLASS            an input that gets no name
//   misnamed CLASS ...       an input this system's proxy names otherwise (below)
//   hiding CLASS IFACE...    an input whose own object does not answer for interfaces of
//                            the system's object it stands for (IOleWindow, IEnumVARIANT)
//   unanswered: CLASS MSG    a window did not answer MSG within 5 s (the program was not
//                            processing its messages)
//   went: ...                a window of the page went while it was read (the page was
//                            still changing)
//   role ROLE                the role of the window's client object: "dialog", or the
//                            number of another role
//   description TEXT         its description (the lines joined by spaces)
//
// "a11ywalk --events SECONDS" listens instead, that long, for what a screen reader is
// told of the wizard's windows (an out-of-context WinEvent hook, as screen readers hook
// them), and prints each event as it comes:
//
//   event dialogstart TITLE  a form appeared as a dialog (dialogend: went)
//   event show TITLE         a form's window was shown
//   event namechange CLASS OBJECT TEXT     a window's name changed (OBJECT: window or
//                            client), with its text now
//   event liveregion CLASS TEXT            a live region changed, with its text now
//   event description TITLE: TEXT          a form's description changed, as it is now
//
// The name of an input is what the accessibility proxy of Windows makes of the window:
// the text of the static label just before it in the window order (accelerator marks
// taken out), or the name the window gives itself when it answers WM_GETOBJECT with an
// object of its own. Wine's proxy reads the label before an edit the same way, but names
// a drop-down list or a list box by its own text; where this system's proxy reads a
// label, its name must be that same one.
//
// Every line is written as it is found, and the walk's last line says how it ended:
//
//   end: walked N windows                          exit 0: every input has a name
//   end: failed: ...                               exit 1: an input has none, is misnamed
//                                                  or hides an interface, a window did
//                                                  not answer, or one went while it was read
//   end: no window titled TITLE (or: usage, COM)   exit 2
//   end: unfinished after S s, at STEP             exit 3: a question to the program was
//                                                  never answered (a COM call has no limit
//                                                  of its own)
//   end: crashed: exception CODE at ADDRESS        the exception's code
//
// A run without an end line was ended from outside (wine ends a program that cannot open
// its display with 1, saying so only on its err channel). Inputs come in the order of
// their place (top to bottom, then left to right), texts in the window order.
#include <windows.h>

#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// One line: line breaks inside a text become spaces.
std::string OneLine(const std::wstring& text) {
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\r') continue;
        line += c == L'\n' ? L' ' : c;
    }
    return Utf8(line);
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// What the walk is doing, for the end line of a walk that never ends.
const char* volatile step = "starting";

const char* MessageName(UINT msg) {
    switch (msg) {
    case WM_GETTEXT: return "WM_GETTEXT";
    case WM_GETTEXTLENGTH: return "WM_GETTEXTLENGTH";
    case WM_GETDLGCODE: return "WM_GETDLGCODE";
    case WM_GETOBJECT: return "WM_GETOBJECT";
    default: return "a message";
    }
}

// Questions that got no answer within a few seconds (the program not processing its
// messages: a screen reader gets nothing from it), and windows that went while they were
// read (the walk read a window that was changing), one line each.
std::vector<std::string> unanswered;
std::vector<std::string> went;

// A message sent to a window of the program, answered within 5 s. False when it was not:
// noted as unanswered, or, when the window is no longer there, as gone.
// A window that goes is noted only where it was being read (the page), not while the
// windows are searched for the title (a busy window may be closing then).
bool searching = false;
bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD_PTR& answer) {
    answer = 0;
    if (SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &answer)) return true;
    const DWORD error = GetLastError();
    if (!IsWindow(hwnd)) {
        if (!searching) went.push_back(std::string("went: a window went while it was asked ") + MessageName(msg));
        return false;
    }
    unanswered.push_back("unanswered: " + Utf8(ClassOf(hwnd)) + " " + MessageName(msg) +
                         (error == ERROR_TIMEOUT || error == 0 ? std::string(" (no answer within 5 s)")
                                                               : " (error " + std::to_string(error) + ")"));
    return false;
}

LRESULT Ask(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    return Send(hwnd, msg, wParam, lParam, answer) ? LRESULT(answer) : 0;
}

std::wstring TextOf(HWND hwnd) {
    const auto length = std::size_t(Ask(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(std::min(length, std::size_t(Ask(hwnd, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data())))));
    return text;
}

// A label's text as it is read: "&&" is one "&", a single "&" marks the accelerator.
std::wstring WithoutAccelerator(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

bool IsInput(const std::wstring& cls) {
    return _wcsicmp(cls.c_str(), L"Edit") == 0 || _wcsicmp(cls.c_str(), L"ComboBox") == 0 ||
           _wcsicmp(cls.c_str(), L"ListBox") == 0 || _wcsicmp(cls.c_str(), L"msctls_progress32") == 0;
}

bool IsStaticLabel(HWND hwnd) {
    if (!(Ask(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) return false;
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK;
    return type != SS_ICON && type != SS_BITMAP && type != SS_ENHMETAFILE && type != SS_BLACKRECT &&
           type != SS_GRAYRECT && type != SS_WHITERECT && type != SS_BLACKFRAME && type != SS_GRAYFRAME &&
           type != SS_WHITEFRAME && type != SS_ETCHEDHORZ && type != SS_ETCHEDVERT && type != SS_ETCHEDFRAME;
}

// The label a screen reader names an input by: the static text just before it in the
// window order (the sibling above it), if that one is a shown label with a text.
std::wstring LabelBefore(HWND hwnd) {
    HWND before = GetWindow(hwnd, GW_HWNDPREV);
    if (!before || !IsWindowVisible(before) || !IsStaticLabel(before)) return {};
    return WithoutAccelerator(TextOf(before));
}

// The name an accessible object gives (empty when none); the object is released.
std::wstring NameOf(IAccessible* object) {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring out;
    if (object->get_accName(self, &name) == S_OK && name) out.assign(name, SysStringLen(name));
    SysFreeString(name);
    object->Release();
    return out;
}

// The window's own accessible object, answered to WM_GETOBJECT (null: the system's proxy
// stands for it, or the window did not answer, which Send notes).
IAccessible* OwnObject(HWND hwnd) {
    DWORD_PTR answer = 0;
    if (!Send(hwnd, WM_GETOBJECT, 0, LPARAM(DWORD(OBJID_CLIENT)), answer) || !answer) return nullptr;
    IAccessible* object = nullptr;
    if (FAILED(ObjectFromLresult(LRESULT(answer), __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

// The object a screen reader gets for the window's client, as AccessibleObjectFromWindow
// finds it (the window's own, else the system's proxy), but asked with a time limit.
IAccessible* ClientObject(HWND hwnd) {
    if (IAccessible* own = OwnObject(hwnd)) return own;
    IAccessible* object = nullptr;
    if (FAILED(CreateStdAccessibleObject(hwnd, LONG(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

// The name the system's accessibility proxy gives the window (empty when none).
std::wstring ProxyName(HWND hwnd) {
    IAccessible* object = nullptr;
    if (FAILED(CreateStdAccessibleObject(hwnd, LONG(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&object))) ||
        !object)
        return {};
    return NameOf(object);
}

template <class Interface>
bool Answers(IUnknown* object, Interface** out = nullptr) {
    Interface* found = nullptr;
    if (FAILED(object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&found))) || !found) return false;
    if (out)
        *out = found;
    else
        found->Release();
    return true;
}

// What an object of the window's own hides of the system's object for the window: a
// screen reader asks it for its window (IOleWindow, which the system's object always
// answers) and for its children as an enumeration (IEnumVARIANT, where the system's
// object has it). The names of those not answered, empty when none.
std::string HiddenInterfaces(HWND hwnd, IAccessible* own) {
    std::string hidden;
    IOleWindow* window = nullptr;
    HWND answered = nullptr;
    if (!Answers(own, &window) || FAILED(window->GetWindow(&answered)) || answered != hwnd) hidden += " IOleWindow";
    if (window) window->Release();
    IAccessible* system = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(hwnd, LONG(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&system))) &&
        system) {
        if (Answers<IEnumVARIANT>(system) && !Answers<IEnumVARIANT>(own)) hidden += " IEnumVARIANT";
        system->Release();
    }
    return hidden;
}

// The role and description of the window's client object, as "role" and "description"
// lines.
std::vector<std::string> DialogLines(HWND hwnd) {
    IAccessible* object = ClientObject(hwnd);
    if (!object) return {"role none"};
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    VariantInit(&role);
    std::vector<std::string> lines;
    if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4)
        lines.push_back(role.lVal == ROLE_SYSTEM_DIALOG ? "role dialog" : "role " + std::to_string(role.lVal));
    else
        lines.push_back("role none");
    VariantClear(&role);
    BSTR description = nullptr;
    if (object->get_accDescription(self, &description) == S_OK && description)
        lines.push_back("description " + OneLine(std::wstring(description, SysStringLen(description))));
    SysFreeString(description);
    object->Release();
    return lines;
}

// ---- Listening ----------------------------------------------------------------------------

// One of the wizard's windows (its top-level window is one of its forms).
bool OfWizard(HWND hwnd) {
    HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    return root && ClassOf(root) == L"VxForm";
}

// An event as it came. The callback only notes it: asking the window (a sent message)
// inside the callback lets the next event in before this one is printed.
struct Event {
    DWORD event;
    HWND hwnd;
    LONG object;
    LONG child;
    std::wstring text;  // the window's text when the event came
};
std::vector<Event> heard;

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    // The text the window keeps, read without a message to it.
    wchar_t text[512] = {};
    if (hwnd) InternalGetWindowText(hwnd, text, 512);
    heard.push_back({event, hwnd, object, child, text});
}

void Tell(const Event& e) {
    const DWORD event = e.event;
    HWND hwnd = e.hwnd;
    const LONG object = e.object;
    const LONG child = e.child;
    if (!OfWizard(hwnd)) return;
    const bool topLevel = GetAncestor(hwnd, GA_ROOT) == hwnd;
    const std::string title = OneLine(TextOf(GetAncestor(hwnd, GA_ROOT)));
    const std::string cls = Utf8(ClassOf(hwnd));
    switch (event) {
    case EVENT_SYSTEM_DIALOGSTART: Say("event dialogstart " + title); return;
    case EVENT_SYSTEM_DIALOGEND: Say("event dialogend " + title); return;
    case EVENT_OBJECT_SHOW:
        if (topLevel && object == OBJID_WINDOW) Say("event show " + title);
        return;
    case EVENT_OBJECT_NAMECHANGE:
        if (object == OBJID_WINDOW || object == OBJID_CLIENT)
            Say("event namechange " + cls + (object == OBJID_WINDOW ? " window " : " client ") + OneLine(e.text));
        return;
    case 0x8019:  // EVENT_OBJECT_LIVEREGIONCHANGED
        Say("event liveregion " + cls + " " + OneLine(e.text));
        return;
    case EVENT_OBJECT_DESCRIPTIONCHANGE: {
        if (!topLevel) return;
        IAccessible* source = nullptr;
        VARIANT which;
        VariantInit(&which);
        if (FAILED(AccessibleObjectFromEvent(hwnd, DWORD(object), DWORD(child), &source, &which)) || !source) return;
        BSTR description = nullptr;
        std::string text;
        if (source->get_accDescription(which, &description) == S_OK && description)
            text = OneLine(std::wstring(description, SysStringLen(description)));
        SysFreeString(description);
        VariantClear(&which);
        source->Release();
        Say("event description " + title + ": " + text);
        return;
    }
    default: return;
    }
}

int Listen(DWORD seconds) {
    HWINEVENTHOOK dialogs = SetWinEventHook(EVENT_SYSTEM_DIALOGSTART, EVENT_SYSTEM_DIALOGEND, nullptr, Heard, 0, 0,
                                            WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    HWINEVENTHOOK objects = SetWinEventHook(EVENT_OBJECT_SHOW, 0x8019, nullptr, Heard, 0, 0,
                                            WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (!dialogs || !objects) {
        std::fputs("no WinEvent hook\n", stderr);
        return 2;
    }
    Say("listening");
    const DWORD end = GetTickCount() + seconds * 1000;
    for (DWORD now = GetTickCount(); LONG(end - now) > 0; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        while (!heard.empty()) {
            const Event e = heard.front();
            heard.erase(heard.begin());
            Tell(e);
        }
    }
    UnhookWinEvent(objects);
    UnhookWinEvent(dialogs);
    return 0;
}

struct Input {
    RECT place;
    std::string line;
};

struct Walk {
    std::vector<std::string> texts;
    std::vector<Input> inputs;
    int failures = 0;  // inputs unnamed, misnamed or hiding
};

void Visit(HWND hwnd, Walk& walk) {
    if (!IsWindowVisible(hwnd)) return;

    const std::wstring cls = ClassOf(hwnd);
    const std::string clsName = Utf8(cls);
    if (IsInput(cls)) {
        RECT place;
        GetWindowRect(hwnd, &place);
        const std::wstring label = LabelBefore(hwnd);
        IAccessible* ownObject = OwnObject(hwnd);
        const std::string hidden = ownObject ? HiddenInterfaces(hwnd, ownObject) : std::string();
        const std::wstring own = ownObject ? NameOf(ownObject) : std::wstring();
        // The proxy stands for the window only where it has no object of its own.
        const std::wstring proxy = ownObject ? own : ProxyName(hwnd);
        std::wstring name = label.empty() ? own : label;
        std::string line;
        if (name.empty()) {
            line = "unnamed " + clsName;
            ++walk.failures;
        } else if (!hidden.empty()) {
            // Named, but a screen reader loses what it asks the system's object for.
            line = "hiding " + clsName + hidden;
            ++walk.failures;
        } else if (!label.empty() && own.empty() && !proxy.empty() && proxy != TextOf(hwnd) && proxy != label) {
            // This system's proxy reads a label of its own choosing, and another one.
            line = "misnamed " + clsName + " " + OneLine(label) + " " + OneLine(proxy);
            ++walk.failures;
        } else {
            line = "input " + clsName + " " + OneLine(name);
        }
        walk.inputs.push_back({place, line});
        return;
    }
    const std::wstring text = TextOf(hwnd);
    if (!text.empty()) walk.texts.push_back("text " + clsName + " " + OneLine(text));
}

BOOL CALLBACK VisitChild(HWND hwnd, LPARAM data) {
    // Children of hidden windows are not shown either.
    for (HWND up = GetParent(hwnd); up; up = GetParent(up))
        if (!IsWindowVisible(up)) return TRUE;
    Visit(hwnd, *reinterpret_cast<Walk*>(data));
    return TRUE;
}

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    if (IsWindowVisible(hwnd) && TextOf(hwnd) == search.title) search.found.push_back(hwnd);
    return TRUE;
}

// A crash says where, on the walk's own output, before wine's report of it.
LONG WINAPI Crashed(EXCEPTION_POINTERS* info) {
    char line[256];
    std::snprintf(line, sizeof line, "end: crashed: exception 0x%08lx at %p, while %s",
                  static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                  info->ExceptionRecord->ExceptionAddress, step);
    Say(line);
    return EXCEPTION_CONTINUE_SEARCH;
}

// A walk that never ends (a COM call to the program has no limit of its own) ends after
// this long, saying where it was.
constexpr DWORD WalkLimitSeconds = 60;
DWORD WINAPI Watch(void*) {
    Sleep(WalkLimitSeconds * 1000);
    Say("end: unfinished after " + std::to_string(WalkLimitSeconds) + " s, while " + step);
    ExitProcess(3);
}

int End(int status, const std::string& why) {
    Say("end: " + why);
    return status;
}

}  // namespace

int main() {
    SetUnhandledExceptionFilter(Crashed);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 3 && std::wstring(argv[1]) == L"--events") {
        CoInitialize(nullptr);
        const int status = Listen(DWORD(_wtoi(argv[2])));
        CoUninitialize();
        return status;
    }
    if (argc != 2) return End(2, "usage: a11ywalk TITLE | a11ywalk --events SECONDS");
    if (HANDLE watch = CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr)) CloseHandle(watch);
    if (FAILED(CoInitialize(nullptr))) return End(2, "COM could not be initialised");
    Search search{argv[1], {}};
    step = "searching the windows for the title";
    searching = true;
    EnumWindows(FindTopLevel, LPARAM(&search));
    searching = false;
    if (search.found.empty()) return End(2, "no window titled " + Utf8(search.title));
    int failedInputs = 0;
    for (HWND window : search.found) {
        Say("window " + Utf8(search.title));
        step = "reading the window's role and description";
        for (const std::string& line : DialogLines(window)) Say(line);
        step = "walking the window's children";
        Walk walk;
        EnumChildWindows(window, VisitChild, LPARAM(&walk));
        std::stable_sort(walk.inputs.begin(), walk.inputs.end(), [](const Input& a, const Input& b) {
            return a.place.top != b.place.top ? a.place.top < b.place.top : a.place.left < b.place.left;
        });
        for (const std::string& line : walk.texts) Say(line);
        for (const Input& input : walk.inputs) Say(input.line);
        failedInputs += walk.failures;
    }
    step = "ending";
    for (const std::string& line : unanswered) Say(line);
    for (const std::string& line : went) Say(line);
    CoUninitialize();
    if (failedInputs || !unanswered.empty() || !went.empty())
        return End(1, "failed: " + std::to_string(failedInputs) + " inputs unnamed, misnamed or hiding, " +
                          std::to_string(unanswered.size()) + " questions unanswered, " + std::to_string(went.size()) +
                          " windows gone while read");
    return End(0, "walked " + std::to_string(search.found.size()) + " windows");
}
