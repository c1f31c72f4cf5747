// Window procedures: painting of our own window classes, the notifications of the
// standard controls turned into the model's user input, and the keyboard of a dialog.
#include <windows.h>

#include <commctrl.h>

#include "ui/Application.h"
#include "ui/ControlVisitor.h"
#include "ui/Controls.h"
#include "ui/UserInput.h"
#include "frontend/win32/Internal.h"

namespace ui::win32 {

namespace {

constexpr UINT RedirectActivation = WM_APP + 1;

void FillBackground(HWND hwnd, HDC dc, const Control& control) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, BrushFor(ToColorRef(control.GetColor())));
}

UINT EdgeOf(BevelCut cut) { return cut == BevelCut::Raised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER; }

// A panel's bevels: the outer one at the edge, the inner one inside it, each as wide as
// the panel says.
void PaintPanelBevels(HDC dc, RECT r, const Panel& panel, UINT dpi) {
    const int width = Scale(panel.BevelWidth(), dpi);
    for (BevelCut cut : {panel.BevelOuter(), panel.BevelInner()}) {
        if (cut == BevelCut::None) continue;
        for (int i = 0; i < width; ++i) {
            DrawEdge(dc, &r, EdgeOf(cut), BF_RECT);
            InflateRect(&r, -1, -1);
        }
    }
}

// Forms, panels and group boxes; of these only a panel draws something of its own, and
// any of them the frame of a read-only text of theirs that has the focus. (A type test,
// not a visitor: paint messages may come while the control is going.)
void PaintContainer(HWND hwnd, const Control& control) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    if (const auto* panel = dynamic_cast<const Panel*>(&control)) PaintPanelBevels(dc, r, *panel, DpiOf(control));
    PaintFocusFrames(dc, hwnd, control);
    EndPaint(hwnd, &ps);
}

// Colours of a standard control, asked of its parent before it draws.
LRESULT ControlColors(HDC dc, HWND child) {
    Peer* peer = PeerOf(child);
    if (!peer) peer = PeerOf(GetParent(child));  // a group box's frame: the box's colours
    if (!peer) return 0;
    const Control& c = *peer->control;
    const COLORREF back = BackgroundOf(c);
    SetTextColor(dc, TextColorOf(c));
    SetBkColor(dc, back);
    return LRESULT(BrushFor(back));
}

// The current text of an edit goes to the model as typed by the user.
void EditChanged(Edit& edit, HWND hwnd) {
    const std::string text = ReadWindowText(hwnd);
    if (text == edit.Text()) return;
    {
        ScopedFlag native(nativeChange);
        input::TypeText(edit, text);
    }
    // Refused or cut: the window shows what the model holds.
    if (ReadWindowText(hwnd) != edit.Text()) SetWindowTextW(hwnd, WindowText(edit.Text()).c_str());
}

// A drop-down box fires its change for every choice from the list, also of the item
// already chosen (which the box itself does not report as a change).
void ComboNotification(ComboBox& combo, Peer& peer, WORD code) {
    const int index = int(SendMessageW(peer.hwnd, CB_GETCURSEL, 0, 0));
    switch (code) {
    case CBN_DROPDOWN:
        peer.comboChoiceInDrop = false;
        peer.comboOkSeen = false;
        break;
    case CBN_SELCHANGE:
        peer.comboChoiceInDrop = true;
        if (index >= 0) input::ChooseItem(combo, index);
        break;
    case CBN_SELENDOK: peer.comboOkSeen = true; break;
    case CBN_CLOSEUP:
        if (peer.comboOkSeen && !peer.comboChoiceInDrop && index >= 0) input::ChooseItem(combo, index);
        peer.comboOkSeen = false;
        break;
    default: break;
    }
}

// The notifications of the system's controls, per kind.
void Command(HWND child, WORD code) {
    Peer* peer = PeerOf(child);
    if (!peer) return;
    auto clicked = [code](Control& c) {
        if (code == BN_CLICKED) input::Click(c);
    };
    VisitAs(*peer->control,
        [&](Button& button) { clicked(button); },
        [&](RadioButton& option) { clicked(option); },
        [&](CheckBox& box) { clicked(box); },
        [&](Edit& edit) {
            if (code == EN_CHANGE) EditChanged(edit, child);
        },
        [&](Memo& memo) {
            if (code != EN_CHANGE) return;
            const std::string text = ReadWindowText(child);
            if (text != memo.Text()) memo.SetText(text);
        },
        [&](ComboBox& combo) { ComboNotification(combo, *peer, code); },
        [](Control&) {});
}

// Form windows: the close box, activation, the user moving the window, DPI changes.
bool FormMessage(HWND hwnd, Form& form, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_CLOSE:
        input::RequestClose(form);
        result = 0;
        return true;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) return false;
        if (!IsWindowVisible(hwnd)) {
            // A hidden window was brought forward (a second copy found it by its title):
            // the window the user works with comes forward instead.
            PostMessageW(hwnd, RedirectActivation, 0, 0);
            result = 0;
            return true;
        }
        if (HWND focus = HwndOf(form.ActiveControl()); focus && IsWindowEnabled(focus)) {
            ScopedFlag setting(settingFocus);
            SetFocus(focus);
            result = 0;
            return true;
        }
        return false;
    case WM_SHOWWINDOW:
        // Shown: every control in place, ties resolved.
        if (wParam) {
            StackForReading(form);
            ShowFocusCues(hwnd);
        }
        return false;
    case RedirectActivation:
        if (HWND front = HwndOf(App().FrontForm()); front && front != hwnd) SetForegroundWindow(front);
        result = 0;
        return true;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!(pos->flags & SWP_NOMOVE) && IsWindowVisible(hwnd) && !IsIconic(hwnd)) {
            // The user dragged the window: the model keeps the place, so that the next
            // page appears where this one is.
            const UINT screenDpi = ScreenLayoutDpi();
            Rect r = form.Bounds();
            const int left = Unscale(pos->x, screenDpi), top = Unscale(pos->y, screenDpi);
            if (r.Left != left || r.Top != top) {
                r.Left = left;
                r.Top = top;
                form.SetBounds(r);
            }
        }
        return false;
    }
    case WM_DPICHANGED: {
        Peer* peer = PeerOf(form);
        peer->dpi = LayoutDpi(HIWORD(wParam));
        RelayoutChildren(form);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        result = 0;
        return true;
    }
    default: return false;
    }
}

LRESULT ContainerMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Peer* peer = PeerOf(hwnd);
    if (!peer) return DefWindowProcW(hwnd, msg, wParam, lParam);
    Control& control = *peer->control;
    if (auto* form = dynamic_cast<Form*>(&control)) {
        LRESULT result = 0;
        if (FormMessage(hwnd, *form, msg, wParam, lParam, result)) return result;
    }
    switch (msg) {
    case WM_ERASEBKGND:
        FillBackground(hwnd, HDC(wParam), control);
        return 1;
    case WM_PAINT: PaintContainer(hwnd, control); return 0;
    case WM_COMMAND:
        if (lParam) Command(HWND(lParam), HIWORD(wParam));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: return ControlColors(HDC(wParam), HWND(lParam));
    case WM_SETCURSOR:
        if (SetCursorShape(hwnd, lParam)) return TRUE;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT BevelMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Peer* peer = PeerOf(hwnd);
    if (!peer) return DefWindowProcW(hwnd, msg, wParam, lParam);
    const auto& bevel = static_cast<const Bevel&>(*peer->control);
    switch (msg) {
    case WM_ERASEBKGND:
        FillBackground(hwnd, HDC(wParam), bevel);
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        const bool raised = bevel.Style() == BevelCut::Raised;
        if (bevel.Style() != BevelCut::None) {
            if (bevel.Shape() == BevelShape::Frame)
                DrawEdge(dc, &r, raised ? EDGE_BUMP : EDGE_ETCHED, BF_RECT);
            else
                DrawEdge(dc, &r, raised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER, BF_RECT);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCHITTEST: return HTTRANSPARENT;  // a frame takes no input
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT ImageMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Peer* peer = PeerOf(hwnd);
    if (!peer) return DefWindowProcW(hwnd, msg, wParam, lParam);
    const auto& image = static_cast<const Image&>(*peer->control);
    switch (msg) {
    case WM_ERASEBKGND:
        FillBackground(hwnd, HDC(wParam), image);
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        if (peer->icon) {
            DrawIconEx(dc, 0, 0, peer->icon, peer->pictureSize.cx, peer->pictureSize.cy, 0, nullptr, DI_NORMAL);
        } else if (peer->bitmap) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, peer->bitmap);
            // Stretched into the control, or at its own size scaled to the DPI (a picture
            // drawn at twice the size counts half its pixels).
            const int dpi = int(DpiOf(image)), per = 96 * peer->pictureDensity;
            const int w = image.Stretch() ? r.right : MulDiv(peer->pictureSize.cx, dpi, per);
            const int h = image.Stretch() ? r.bottom : MulDiv(peer->pictureSize.cy, dpi, per);
            if (w == peer->pictureSize.cx && h == peer->pictureSize.cy) {
                BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
            } else {
                SetStretchBltMode(dc, HALFTONE);
                SetBrushOrgEx(dc, 0, 0, nullptr);
                StretchBlt(dc, 0, 0, w, h, source, 0, 0, peer->pictureSize.cx, peer->pictureSize.cy, SRCCOPY);
            }
            SelectObject(source, old);
            DeleteDC(source);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// The window procedures proper: a handler's exception stops at each (the system's code
// is below them) and goes to the message loop; the system gets "handled".
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallFromToolkit(LRESULT(0), [&] { return ContainerMessage(hwnd, msg, wParam, lParam); });
}

LRESULT CALLBACK BevelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallFromToolkit(LRESULT(0), [&] { return BevelMessage(hwnd, msg, wParam, lParam); });
}

LRESULT CALLBACK ImageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallFromToolkit(LRESULT(0), [&] { return ImageMessage(hwnd, msg, wParam, lParam); });
}

void RegisterWindowClasses(HINSTANCE module) {
    SetResourceModule(module);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    struct ClassDef {
        const wchar_t* name;
        WNDPROC proc;
    };
    for (const ClassDef& def : {ClassDef{FormClass, ContainerProc}, ClassDef{PanelClass, ContainerProc},
                                ClassDef{BevelClass, BevelProc}, ClassDef{ImageClass, ImageProc}}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = def.proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        if (def.proc == ContainerProc && def.name == FormClass) {
            wc.hIcon = LoadIconW(module, L"MAINICON");
            wc.style |= CS_HREDRAW | CS_VREDRAW;
        }
        wc.lpszClassName = def.name;
        RegisterClassExW(&wc);
    }
}

namespace {

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// What the focused control does with a dialog key, before the form's own handling.
enum class KeyUse {
    Form,  // the form handles it (Enter, Escape) or nobody does
    Kept,  // the native control handles it itself
    Used,  // done here
};

KeyUse FocusedKey(Form& form, Control& focused, HWND hwnd, int key) {
    // A multi-line box keeps Enter (a line break, or nothing when it is read-only).
    if (key == VK_RETURN && focused.TakesEnter()) return KeyUse::Kept;
    // Arrows in a group of options move in the group (the model's); elsewhere the
    // native control moves its caret or its choice.
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN)
        return input::PressArrow(form, key == VK_RIGHT || key == VK_DOWN) ? KeyUse::Used : KeyUse::Kept;
    KeyUse use = KeyUse::Form;
    VisitAs(focused,
        // A dropped-down list takes Enter and Escape to close itself.
        [&](ComboBox&) {
            if ((key == VK_RETURN || key == VK_ESCAPE) && SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0))
                use = KeyUse::Kept;
        },
        [](Control&) {});
    return use;
}

}  // namespace

bool HandleDialogKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    Form* form = FormOfWindow(msg.hwnd);
    if (!form) return false;
    Peer* peer = PeerOf(msg.hwnd);
    Control* focused = peer ? peer->control : nullptr;
    const auto key = int(msg.wParam);
    if (msg.message == WM_SYSKEYDOWN) {
        if (key == VK_F4) {
            input::RequestClose(*form);
            return true;
        }
        const bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
        return letter && input::PressAccelerator(*form, char(key));
    }
    if (focused) {
        switch (FocusedKey(*form, *focused, msg.hwnd, key)) {
        case KeyUse::Kept: return false;
        case KeyUse::Used: return true;
        case KeyUse::Form: break;
        }
    }
    switch (key) {
    case VK_TAB:
        if (KeyDown(VK_CONTROL)) return false;
        input::PressTab(*form, !KeyDown(VK_SHIFT));
        return true;
    case VK_RETURN: input::PressEnter(*form); return true;
    case VK_ESCAPE: input::PressEscape(*form); return true;
    default: return false;
    }
}

void TrackMouse() {
    POINT pt;
    if (!GetCursorPos(&pt)) return;
    HWND under = WindowFromPoint(pt);
    Form* form = FormOfWindow(under);
    Control* control = nullptr;
    if (form) {
        // The model's own hit test: disabled controls, which get no mouse messages, count.
        HWND formWindow = HwndOf(form);
        ScreenToClient(formWindow, &pt);
        const UINT dpi = DpiOf(*form);
        control = form->ControlAt(Unscale(pt.x, dpi), Unscale(pt.y, dpi));
    }
    if (control != App().MouseControl()) App().SetMouseControl(control);
}

}  // namespace ui::win32
