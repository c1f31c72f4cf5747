#include "frontend/win32/Internal.h"
#include "frontend/win32/Win32FrontEnd.h"

#include "platform/Platform.h"
#include "platform/win32/Utf16.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/StaleInput.h"

namespace ui::win32 {

namespace {

UINT MessageBoxIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Error: return MB_ICONHAND;
    case MsgIcon::Warning: return MB_ICONEXCLAMATION;
    case MsgIcon::Information: return MB_ICONINFORMATION;
    case MsgIcon::Question: return MB_ICONQUESTION;
    default: return 0;
    }
}

UINT MessageBoxButtons(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OkCancel: return MB_OKCANCEL;
    case MsgButtons::YesNo: return MB_YESNO;
    case MsgButtons::YesNoCancel: return MB_YESNOCANCEL;
    case MsgButtons::RetryCancel: return MB_RETRYCANCEL;
    case MsgButtons::AbortRetryIgnore: return MB_ABORTRETRYIGNORE;
    default: return MB_OK;
    }
}

ModalResult ResultOf(int id) {
    switch (id) {
    case IDOK: return ModalResult::Ok;
    case IDYES: return ModalResult::Yes;
    case IDNO: return ModalResult::No;
    case IDABORT: return ModalResult::Abort;
    case IDRETRY: return ModalResult::Retry;
    case IDIGNORE: return ModalResult::Ignore;
    default: return ModalResult::Cancel;
    }
}

// A key or mouse button meant for a form whose input the program holds while it is
// busy (Application::HoldInput): dropped before the window sees it, so that neither the
// native control (a radio button checking itself, a field taking the key) nor the form
// model acts on it. The close request stays: Alt+F4 and the title bar are not dropped.
// Input from before the end of the last hold (message times are GetTickCount's): what
// the system queued while the program was blocked in a call.
StaleInputMark staleMark;

bool StaleInput(const MSG& msg) { return staleMark.Stale(DWORD(msg.time), platform::TickCount()); }

bool HeldInput(const MSG& msg) {
    const bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    const bool button = msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL &&
                        msg.message != WM_MOUSEHWHEEL;
    if (!key && !button) return false;
    // Meant for the operation that has ended, Alt+F4 included: it would hit the next
    // window up (a message, a page) instead.
    if (StaleInput(msg) && FormOfWindow(msg.hwnd)) return true;
    if (!App().InputHeld()) return false;
    if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) return false;
    const Form* form = FormOfWindow(msg.hwnd);
    return form && !App().AcceptsInput(*form);
}

void DropQueuedInput() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_MOUSELAST, PM_REMOVE)) {
    }
}

}  // namespace

Win32FrontEnd::Win32FrontEnd(void* module) { RegisterWindowClasses(static_cast<HINSTANCE>(module)); }

Win32FrontEnd::~Win32FrontEnd() {
    if (installed_ && &App().Front() == this) App().SetFrontEnd(nullptr);
    ReleaseGdiObjects();
}

void Win32FrontEnd::Install() {
    App().SetFrontEnd(this);
    installed_ = true;
}

void Win32FrontEnd::CreatePeer(Control& control) { CreateNativeWindow(control); }

void Win32FrontEnd::DestroyPeer(Control& control) {
    Peer* peer = PeerOf(control);
    if (!peer) return;
    if (App().MouseControl() == &control) App().SetMouseControl(nullptr);
    DestroyNativeWindow(*peer);
    control.SetNativePeer(nullptr);
    delete peer;
}

void Win32FrontEnd::PropertyChanged(Control& control, Property property) {
    auto* label = property == Property::Caption ? dynamic_cast<Label*>(&control) : nullptr;
    HWND labelWindow = HwndOf(label);
    const std::string before = labelWindow ? ReadWindowText(labelWindow) : std::string();
    ApplyProperty(control, property);
    // Told only when the text shown changed: the same status set again is not said again.
    if (labelWindow && ReadWindowText(labelWindow) != before) AnnounceText(*label);
}

void Win32FrontEnd::ShowForm(Form& form, bool modal) {
    HWND hwnd = HwndOf(&form);
    if (!hwnd) return;
    if (modal) {
        // A modal form stays above the window it was opened from.
        HWND owner = HwndOf(App().OwnerFormFor(nullptr));
        if (owner != hwnd) SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, LONG_PTR(owner));
    } else if (HWND owner = HwndOf(form.Owner()); owner && owner != hwnd) {
        // An owned window stays above its owner (the busy window above its page), also
        // when the owner is clicked.
        SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, LONG_PTR(owner));
    }
    ApplyProperty(form, Property::Bounds);
    ApplyTabStyles(form);
    ShowWindow(hwnd, form.GetWindowState() == WindowState::Minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    AnnounceShown(form);
    SetForegroundWindow(hwnd);
    // Laid out for the monitor it appears on.
    Peer* peer = PeerOf(form);
    if (const UINT dpi = LayoutDpi(WindowDpi(hwnd)); dpi != peer->dpi) {
        peer->dpi = dpi;
        ApplyProperty(form, Property::Bounds);
        RelayoutChildren(form);
    }
    // Drawn at once: the program may go on to block before it processes messages.
    UpdateWindow(hwnd);
}

void Win32FrontEnd::HideForm(Form& form) {
    if (HWND hwnd = HwndOf(&form)) {
        if (IsWindowVisible(hwnd)) AnnounceHidden(form);
        ShowWindow(hwnd, SW_HIDE);
    }
}

void Win32FrontEnd::ModalStarted(Form& form) {
    Peer* peer = PeerOf(form);
    if (!peer) return;
    peer->disabledForModal.clear();
    for (Form* other : App().Forms()) {
        HWND hwnd = HwndOf(other);
        if (other == &form || !hwnd || !IsWindowEnabled(hwnd)) continue;
        EnableWindow(hwnd, FALSE);
        peer->disabledForModal.push_back(hwnd);
    }
}

void Win32FrontEnd::ModalEnded(Form& form) {
    Peer* peer = PeerOf(form);
    if (!peer) return;
    // Enabled again before the modal form hides, so that the owner gets the activation.
    for (HWND hwnd : peer->disabledForModal)
        if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
    peer->disabledForModal.clear();
    if (HWND front = HwndOf(App().OwnerFormFor(nullptr))) SetForegroundWindow(front);
}

void Win32FrontEnd::FocusChanged(Control* focused) {
    if (!focused) return;
    Form* form = focused->OwnerForm();
    HWND hwnd = HwndOf(focused);
    if (!form || !hwnd) return;
    UpdateDefaultButtons(*form, focused);
    if (settingFocus || GetFocus() == hwnd || !IsWindowVisible(HwndOf(form))) return;
    ScopedFlag setting(settingFocus);
    SetFocus(hwnd);
}

void Win32FrontEnd::Repaint(Control& control, RepaintMode kind) {
    HWND hwnd = HwndOf(&control);
    if (!hwnd) return;
    UINT flags = RDW_ALLCHILDREN;
    switch (kind) {
    case RepaintMode::Repaint: flags |= RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ERASENOW; break;
    case RepaintMode::Update: flags |= RDW_UPDATENOW | RDW_ERASENOW; break;
    case RepaintMode::Invalidate: flags |= RDW_INVALIDATE | RDW_ERASE; break;
    }
    RedrawWindow(hwnd, nullptr, nullptr, flags);
}

ModalResult Win32FrontEnd::MessageBox(const MessageBoxRequest& request) {
    HWND owner = HwndOf(App().OwnerFormFor(request.Owner));
    UINT flags = MessageBoxIcon(request.Icon) | MessageBoxButtons(request.Buttons) | MB_SETFOREGROUND;
    // Without a window of ours to own it, the box still keeps the program's windows
    // from input until it is answered.
    if (!owner) flags |= MB_TASKMODAL;
    const std::wstring text = platform::Utf8ToUtf16(request.Text);
    const std::wstring caption = platform::Utf8ToUtf16(request.Caption);
    // A message of an operation under way: keys and clicks the system queued while the
    // program was blocked were not meant for it (an Enter typed ahead must not dismiss it).
    if (App().InputHeld()) DropQueuedInput();
    const Cursor cursor = currentCursor;
    if (cursor == Cursor::Hourglass) ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    const int id = MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
    if (cursor == Cursor::Hourglass) ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return ResultOf(id);
}

bool Win32FrontEnd::ProcessOne() {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TrackMouse();  // falling idle: the hint follows the mouse
        return false;
    }
    if (msg.message == WM_QUIT) {
        App().Terminate();
        return true;
    }
    if (HeldInput(msg)) return true;
    if (!HandleDialogKey(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void Win32FrontEnd::InputHoldEnded() { staleMark.Set(GetTickCount(), platform::TickCount()); }

void Win32FrontEnd::WaitForInput() { MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE); }

Size Win32FrontEnd::ScreenSize() {
    const UINT dpi = ScreenLayoutDpi();
    return {Unscale(GetSystemMetrics(SM_CXSCREEN), dpi), Unscale(GetSystemMetrics(SM_CYSCREEN), dpi)};
}

Rect Win32FrontEnd::WorkArea() {
    const UINT dpi = ScreenLayoutDpi();
    const RECT r = WorkAreaPixels();
    // Rounded inwards, so that a window placed inside it in layout pixels is inside it.
    const auto up = [dpi](LONG v) { return int((v * 96 + LONG(dpi) - 1) / LONG(dpi)); };
    const auto down = [dpi](LONG v) { return int(v * 96 / LONG(dpi)); };
    const int left = up(r.left), top = up(r.top), right = down(r.right), bottom = down(r.bottom);
    return {left, top, right - left, bottom - top};
}

void Win32FrontEnd::SetCursor(Cursor cursor) {
    currentCursor = cursor;
    ::SetCursor(LoadCursorW(nullptr, cursor == Cursor::Hourglass ? IDC_WAIT : IDC_ARROW));
}

FrameExtents Win32FrontEnd::Frame(const Form& form) {
    // The system's frame at the screen's DPI, in the layout's pixels.
    const RECT r = AdjustedWindowRect(0, 0, FormStyle(form), FormExStyle(form), SystemDpi());
    const UINT dpi = ScreenLayoutDpi();
    return {Unscale(-r.left, dpi), Unscale(-r.top, dpi), Unscale(r.right, dpi), Unscale(r.bottom, dpi)};
}

}  // namespace ui::win32
