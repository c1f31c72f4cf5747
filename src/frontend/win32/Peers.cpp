// What the window side and the message side share: the peer of each window, the flags
// that tell the program's own changes of a window from the user's, the busy cursor, and
// the standard controls' own messages (a subclass), which both sides install or handle.
#include <windows.h>

#include <commctrl.h>

#include "ui/UserInput.h"
#include "frontend/win32/Internal.h"

namespace ui::win32 {

bool settingFocus = false;
bool nativeChange = false;
Cursor currentCursor = Cursor::Arrow;

namespace {

constexpr wchar_t PeerProperty[] = L"VxPeer";
HINSTANCE resourceModule = nullptr;

// A standard control's own messages before its class sees them; true when used up.
bool ControlMessage(HWND hwnd, UINT msg, LPARAM lParam) {
    switch (msg) {
    case WM_SETFOCUS:
        // The user put the focus here (a click): the model follows.
        if (!settingFocus)
            if (Peer* peer = PeerOf(hwnd)) {
                ScopedFlag setting(settingFocus);
                ScopedFlag native(nativeChange);
                input::FocusByMouse(*peer->control);
            }
        return false;
    case WM_SETCURSOR: return SetCursorShape(hwnd, lParam);
    default: return false;
    }
}

}  // namespace

void SetResourceModule(HINSTANCE module) { resourceModule = module; }
HINSTANCE ResourceModule() { return resourceModule; }

Peer* PeerOf(const Control& control) { return static_cast<Peer*>(control.NativePeer()); }
Peer* PeerOf(HWND hwnd) { return hwnd ? static_cast<Peer*>(GetPropW(hwnd, PeerProperty)) : nullptr; }
void AttachPeer(HWND hwnd, Peer& peer) { SetPropW(hwnd, PeerProperty, &peer); }
void DetachPeer(HWND hwnd) { RemovePropW(hwnd, PeerProperty); }

Form* FormOfWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    Peer* peer = PeerOf(GetAncestor(hwnd, GA_ROOT));
    return peer ? dynamic_cast<Form*>(peer->control) : nullptr;
}

bool SetCursorShape(HWND hwnd, LPARAM lParam) {
    if (currentCursor != Cursor::Hourglass) return false;
    (void)hwnd;
    if (LOWORD(lParam) != HTCLIENT && LOWORD(lParam) != HTCAPTION) return false;
    ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return true;
}

// The control still gets its message when the model's part threw (the focus it takes,
// the caret it shows).
LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (CallFromToolkit(false, [&] { return ControlMessage(hwnd, msg, lParam); })) return TRUE;
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace ui::win32
