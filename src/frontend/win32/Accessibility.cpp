// What a screen reader gets from our windows. The controls are the system's own, which
// screen readers read; what is left to us is the name of each input. The system's
// accessibility proxy names an edit, a drop-down list or a list box by the static text
// just before it in the window order, so each label is stacked right above the input it
// names (the model's choice, ui/Naming.h). An input that no label beside it can name (the
// only control in its panel) names itself: it answers the proxy's question with an
// object that carries its label's text.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>
#include <servprov.h>

#include <atomic>

#include "ui/Controls.h"
#include "ui/Naming.h"
#include "frontend/win32/Internal.h"

namespace ui::win32 {

namespace {

template <class F>
void ForEachControl(Control& root, F&& fn) {
    fn(root);
    for (auto& child : root.Children()) ForEachControl(*child, fn);
}

// ---- An input's own accessible object ---------------------------------------------------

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
            Label* label = peer ? NamingLabel(*peer->control) : nullptr;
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
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return inner_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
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
    // The object goes to another process through COM: the thread must be in an apartment
    // (once; the program's windows all live on this thread).
    static const bool comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!comReady) return 0;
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

void ShowFocusCues(HWND form) {
    SendMessageW(form, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

}  // namespace ui::win32
