// What a screen reader gets from our windows. The controls are the system's own, which
// screen readers read; what is left to us is the name of each input. The system's
// accessibility proxy names an edit, a drop-down list or a list box by the static text
// just before it in the window order, so each label is stacked right above the input it
// names (the model's choice, ui/Naming.h). An input that no label beside it can name (the
// only control in its panel) names itself: it answers the proxy's question with an
// object that carries its label's text.
//
// A form is read as a dialog: its window answers with the system's object in the role of
// a dialog, described by the texts that explain it (the model's ExplainingLabels), and it
// tells when it appears and goes as a dialog does. The busy window's status line is a
// live region: each new status is announced.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>
#include <servprov.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Naming.h"
#include "frontend/win32/Internal.h"

namespace ui::win32 {

namespace {

template <class F>
void ForEachControl(Control& root, F&& fn) {
    fn(root);
    for (auto& child : root.Children()) ForEachControl(*child, fn);
}

Form* AsForm(Peer* peer) { return peer ? dynamic_cast<Form*>(peer->control) : nullptr; }

// What a screen reader reads after a form's title: its explaining texts, one a line.
std::string FormDescription(Form& form) {
    std::string text;
    for (Label* label : ExplainingLabels(form)) {
        if (!text.empty()) text += "\n";
        text += label->DisplayText();
    }
    return text;
}

// COM on the program's thread (once; the program's windows all live on it): the objects
// handed out go to another process through it.
bool ComReady() {
    static const bool ready = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    return ready;
}

// ---- An input's or a form's own accessible object ---------------------------------------

// The system's object for the window, with the name of the input's label: every other
// question goes to the system's object as it stands, also those asked through the other
// interfaces it has (its children as an enumeration, its window, its services), so that
// a screen reader finds in ours whatever it finds in the system's.
class NamedObject final : public IAccessible, public IEnumVARIANT, public IOleWindow, public IServiceProvider {
public:
    NamedObject(HWND hwnd, IAccessible* inner) : hwnd_(hwnd), inner_(inner) {}
    ~NamedObject() {
        for (IUnknown* other : {static_cast<IUnknown*>(children_), static_cast<IUnknown*>(window_),
                                static_cast<IUnknown*>(services_)})
            if (other) other->Release();
        inner_->Release();
    }
    NamedObject(const NamedObject&) = delete;
    NamedObject& operator=(const NamedObject&) = delete;

    // IUnknown: one identity, the IAccessible; the other interfaces only where the
    // system's object has them.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible))
            *out = static_cast<IAccessible*>(this);
        else if (iid == __uuidof(IEnumVARIANT) && InnerHas(children_))
            *out = static_cast<IEnumVARIANT*>(this);
        else if (iid == __uuidof(IOleWindow) && InnerHas(window_))
            *out = static_cast<IOleWindow*>(this);
        else if (iid == __uuidof(IServiceProvider) && InnerHas(services_))
            *out = static_cast<IServiceProvider*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // IEnumVARIANT
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* children, ULONG* fetched) override {
        return children_->Next(count, children, fetched);
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return children_->Skip(count); }
    HRESULT STDMETHODCALLTYPE Reset() override { return children_->Reset(); }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override { return children_->Clone(copy); }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override { return window_->GetWindow(window); }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override { return window_->ContextSensitiveHelp(enter); }

    // IServiceProvider: a service that would hand out the system's object itself hands
    // out ours, which keeps the name.
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** out) override {
        const HRESULT result = services_->QueryService(service, iid, out);
        if (FAILED(result) || !out || !*out || !IsInner(static_cast<IUnknown*>(*out))) return result;
        static_cast<IUnknown*>(*out)->Release();
        *out = nullptr;
        return QueryInterface(iid, out);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return inner_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return inner_->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        return inner_->GetIDsOfNames(iid, names, n, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* error, UINT* argError) override {
        return inner_->Invoke(id, iid, lcid, flags, params, result, error, argError);
    }

    // IAccessible: the name is ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return inner_->get_accName(child, name);
        std::wstring text;
        try {
            Peer* peer = PeerOf(hwnd_);
            Label* label = peer && !AsForm(peer) ? NamingLabel(*peer->control) : nullptr;
            if (!label) return inner_->get_accName(child, name);
            text = WindowText(label->DisplayText());
        } catch (...) {
            return E_FAIL;  // nothing may leave a COM call but its result
        }
        *name = SysAllocStringLen(text.data(), UINT(text.size()));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return inner_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return inner_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return inner_->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return inner_->get_accValue(child, value);
    }
    // A form's: its explaining texts, one a line.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        std::wstring description;
        try {
            Form* form = child.vt == VT_I4 && child.lVal == CHILDID_SELF ? AsForm(PeerOf(hwnd_)) : nullptr;
            if (!form) return inner_->get_accDescription(child, text);
            description = WindowText(FormDescription(*form));
        } catch (...) {
            return E_FAIL;
        }
        *text = SysAllocStringLen(description.data(), UINT(description.size()));
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    // A form's client is a dialog, as the system's object for a dialog box says.
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF && AsForm(PeerOf(hwnd_))) {
            VariantInit(role);
            role->vt = VT_I4;
            role->lVal = ROLE_SYSTEM_DIALOG;
            return S_OK;
        }
        return inner_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return inner_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return inner_->get_accHelp(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return inner_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return inner_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return inner_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return inner_->get_accSelection(children); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return inner_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return inner_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return inner_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return inner_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return inner_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return inner_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return inner_->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return inner_->put_accValue(child, value);
    }

private:
    // Asks the system's object for one of its other interfaces, once.
    template <class Interface>
    bool InnerHas(Interface*& kept) {
        if (!kept && FAILED(inner_->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&kept)))) kept = nullptr;
        return kept != nullptr;
    }
    bool IsInner(IUnknown* object) const {
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        const bool same = SUCCEEDED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a))) &&
                          SUCCEEDED(inner_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b))) && a == b;
        if (a) a->Release();
        if (b) b->Release();
        return same;
    }

    HWND hwnd_;
    IAccessible* inner_;
    IEnumVARIANT* children_ = nullptr;
    IOleWindow* window_ = nullptr;
    IServiceProvider* services_ = nullptr;
    std::atomic<ULONG> refs_{1};
};

// The answer to WM_GETOBJECT for the window's client: our object, handed over as the
// system hands over its own.
LRESULT AnswerWithNamedObject(HWND hwnd, WPARAM wParam) {
    if (!ComReady()) return 0;
    // The interface's id as the compiler knows it: the import library's IID_IAccessible
    // is a stub of the DLL's export, not the GUID.
    IAccessible* inner = nullptr;
    if (FAILED(CreateStdAccessibleObject(hwnd, LONG(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&inner))))
        return 0;
    auto* object = new NamedObject(hwnd, inner);
    const LRESULT answer = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    object->Release();
    return answer < 0 ? 0 : answer;
}

LRESULT CALLBACK SelfNamingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (msg == WM_GETOBJECT && LONG(lParam) == LONG(OBJID_CLIENT))
        if (const LRESULT answer = CallFromToolkit(LRESULT(0), [&] { return AnswerWithNamedObject(hwnd, wParam); }))
            return answer;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

constexpr UINT_PTR SelfNamingId = 2;

// Stacks the label right above the input (the window just before it in the window
// order), or, where the label is not beside it, has the input name itself.
void ExposeName(Control& input, HWND hwnd) {
    Label* label = NamingLabel(input);
    HWND labelWindow = HwndOf(label);
    if (labelWindow && GetParent(labelWindow) == GetParent(hwnd)) {
        RemoveWindowSubclass(hwnd, SelfNamingProc, SelfNamingId);
        HWND above = GetWindow(hwnd, GW_HWNDPREV);
        if (above != labelWindow)
            SetWindowPos(labelWindow, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else if (label) {
        SetWindowSubclass(hwnd, SelfNamingProc, SelfNamingId, 0);
    }
}

// ---- The busy window's status as a live region ----------------------------------------------

// The live setting of an object (UI Automation's LiveSetting property, by its id), put on
// a window's object through the annotation service of the accessibility library: the
// automation proxy of the system reads it from there.
constexpr GUID LiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr long LivePolite = 1;
// The annotation service's ids, which the headers name without defining.
constexpr GUID AccPropServicesClass = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID AccPropServicesInterface = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
// Not in every SDK's headers.
constexpr DWORD LiveRegionChangedEvent = 0x8019;

void MarkPoliteLiveRegion(HWND hwnd) {
    if (!ComReady()) return;
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(AccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, AccPropServicesInterface, reinterpret_cast<void**>(&services))) ||
        !services)
        return;
    VARIANT polite;
    VariantInit(&polite);
    polite.vt = VT_I4;
    polite.lVal = LivePolite;
    services->SetHwndProp(hwnd, DWORD(OBJID_CLIENT), CHILDID_SELF, LiveSettingProperty, polite);
    services->Release();
}

// ---- The focus of a read-only text --------------------------------------------------------

// A read-only box shows no selection and, under some systems, no caret: the frame its
// parent draws around it while it has the focus is what marks it.
bool FramesFocus(const Control& c) {
    const auto* memo = dynamic_cast<const Memo*>(&c);
    return memo && memo->ReadOnly();
}

// The frame just outside the box, in its parent's client coordinates.
RECT FocusFrameOf(HWND box, HWND parent, UINT dpi) {
    RECT r;
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    const int gap = Scale(FocusFrameWidth, dpi);
    InflateRect(&r, gap, gap);
    return r;
}

// The box's parent draws the frame afresh when the box gains or loses the focus.
void RedrawFocusFrame(HWND box) {
    if (HWND parent = GetParent(box); parent && PeerOf(box)) {
        const RECT frame = FocusFrameOf(box, parent, DpiOf(*PeerOf(box)->control));
        RedrawWindow(parent, &frame, nullptr, RDW_INVALIDATE | RDW_ERASE);
    }
}

LRESULT CALLBACK FocusFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) CallFromToolkit([&] { RedrawFocusFrame(hwnd); });
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

constexpr UINT_PTR FocusFrameId = 3;

}  // namespace

void WatchFocusFrame(HWND box) { SetWindowSubclass(box, FocusFrameProc, FocusFrameId, 0); }

void PaintFocusFrames(HDC dc, HWND hwnd, const Control& container) {
    HWND focus = GetFocus();
    for (auto& child : container.Children()) {
        HWND box = HwndOf(child.get());
        if (!box || box != focus || !FramesFocus(*child)) continue;
        const UINT dpi = DpiOf(container);
        RECT frame = FocusFrameOf(box, hwnd, dpi);
        HBRUSH brush = GetSysColorBrush(COLOR_HIGHLIGHT);
        for (int i = 0; i < Scale(FocusFrameWidth, dpi); ++i) {
            FrameRect(dc, &frame, brush);
            InflateRect(&frame, -1, -1);
        }
    }
}

void ExposeNames(Control& root) {
    ForEachControl(root, [](Control& c) {
        if (!NamedByLabel(c)) return;
        if (HWND hwnd = HwndOf(&c)) ExposeName(c, hwnd);
    });
}

void ExposeDialog(Form& form) {
    if (HWND hwnd = HwndOf(&form)) SetWindowSubclass(hwnd, SelfNamingProc, SelfNamingId, 0);
}

void AnnounceShown(Form& form) {
    if (HWND hwnd = HwndOf(&form)) NotifyWinEvent(EVENT_SYSTEM_DIALOGSTART, hwnd, OBJID_WINDOW, CHILDID_SELF);
}

void AnnounceHidden(Form& form) {
    if (HWND hwnd = HwndOf(&form)) NotifyWinEvent(EVENT_SYSTEM_DIALOGEND, hwnd, OBJID_WINDOW, CHILDID_SELF);
}

void AnnounceText(Label& label) {
    Form* form = label.OwnerForm();
    HWND formWindow = HwndOf(form);
    HWND hwnd = HwndOf(&label);
    if (!formWindow || !hwnd || !IsWindowVisible(formWindow) || !label.Showing()) return;
    const std::vector<Label*> explaining = ExplainingLabels(*form);
    if (std::find(explaining.begin(), explaining.end(), &label) == explaining.end()) return;
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, formWindow, OBJID_CLIENT, CHILDID_SELF);
    // The status line of a window that only tells: spoken as it changes, without taking
    // the focus or breaking into what is being read.
    if (IsStatusLine(label) && !HasFocusable(*form)) {
        MarkPoliteLiveRegion(hwnd);
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
        NotifyWinEvent(LiveRegionChangedEvent, hwnd, OBJID_CLIENT, CHILDID_SELF);
    }
}

void ShowFocusCues(HWND form) {
    SendMessageW(form, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

}  // namespace ui::win32
