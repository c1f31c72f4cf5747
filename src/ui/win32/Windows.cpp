// Native windows for the model's forms and controls, and the model's properties put
// onto them.
#include <windows.h>

#include <commctrl.h>
#include <imm.h>

#include "platform/win32/Utf16.h"
#include "ui/Controls.h"
#include "ui/win32/Internal.h"

namespace ui::win32 {

namespace {

// Window property holding the Peer pointer, the way back from an HWND to its control.
// CreateNativeWindow sets it and DestroyNativeWindow removes it.
constexpr wchar_t PeerProperty[] = L"VxPeer";
constexpr wchar_t FormClass[] = L"VxForm";
constexpr wchar_t PanelClass[] = L"VxPanel";
constexpr wchar_t BevelClass[] = L"VxBevel";
constexpr wchar_t ImageClass[] = L"VxImage";
// Height of the list of a drop-down box, in model pixels.
constexpr int DropDownHeight = 200;

// Where ApplyPicture looks up bitmaps and icons. Set by RegisterWindowClasses, so that has to run
// before pictures are loaded.
HINSTANCE resourceModule = nullptr;

// The control must have a parent, which is used without a check. Children are tried in model
// order, and the first radio button found decides the answer.
bool FirstRadioOfParent(const Control& control) {
    for (auto& sibling : control.Parent()->Children())
        if (sibling->GetKind() == Kind::RadioButton) return sibling.get() == &control;
    return false;
}

struct NativeKind {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

NativeKind NativeKindOf(const Control& c) {
    // WS_VISIBLE is left out on purpose: a child window is made hidden, and ApplyAll shows it once
    // its bounds, font and text are in place.
    const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
    switch (c.GetKind()) {
    case Kind::Form: {
        const auto& form = static_cast<const Form&>(c);
        return {FormClass, FormStyle(form), FormExStyle(form)};
    }
    case Kind::Panel: return {PanelClass, child | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    // Not clipping its children: the system's frame inside draws no background of its own.
    case Kind::GroupBox: return {PanelClass, child, WS_EX_CONTROLPARENT};
    case Kind::Bevel: return {BevelClass, child, 0};
    case Kind::Image: return {ImageClass, child, 0};
    case Kind::Label: {
        const auto& label = static_cast<const Label&>(c);
        DWORD style = child | (label.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP);
        if (!label.ShowAccelChar()) style |= SS_NOPREFIX;
        // SS_CENTERIMAGE centres one line vertically and stops the text from wrapping, so a label
        // with word wrap does not get it.
        if (label.Layout() == TextLayout::Center && !label.WordWrap()) style |= SS_CENTERIMAGE;
        return {L"STATIC", style, 0};
    }
    case Kind::Button: {
        const auto& button = static_cast<const Button&>(c);
        return {L"BUTTON", child | WS_TABSTOP | (button.IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0};
    }
    case Kind::RadioButton:
        // WS_GROUP on the first radio button starts a group that the following ones join, so the
        // arrow keys move among them. A check box carries its own WS_GROUP, which ends the radio
        // group before it.
        return {L"BUTTON", child | WS_TABSTOP | BS_RADIOBUTTON | (FirstRadioOfParent(c) ? WS_GROUP : 0), 0};
    // BS_CHECKBOX, like BS_RADIOBUTTON above, is not an automatic style: a click does not change
    // the mark by itself. The mark is set by the BM_SETCHECK that ApplyProperty sends from the
    // model's state.
    case Kind::CheckBox: return {L"BUTTON", child | WS_TABSTOP | WS_GROUP | BS_CHECKBOX, 0};
    case Kind::Edit: return {L"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Kind::Memo: {
        const auto& memo = static_cast<const Memo&>(c);
        DWORD style = child | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL;
        const ScrollBars bars = memo.GetScrollBars();
        if (bars == ScrollBars::Vertical || bars == ScrollBars::Both) style |= WS_VSCROLL;
        if (bars == ScrollBars::Horizontal || bars == ScrollBars::Both) style |= WS_HSCROLL;
        // In a multi-line edit control, ES_AUTOHSCROLL is what turns word wrap off. It is fixed
        // when the window is made, so a change of wrapping needs a new window.
        if (!memo.WordWrap()) style |= ES_AUTOHSCROLL;
        return {L"EDIT", style, WS_EX_CLIENTEDGE};
    }
    case Kind::ComboBox: {
        const auto& combo = static_cast<const ComboBox&>(c);
        const DWORD style = combo.Style() == ComboStyle::DropDownList ? CBS_DROPDOWNLIST : (CBS_DROPDOWN | CBS_AUTOHSCROLL);
        return {L"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | style, 0};
    }
    case Kind::ListBox: {
        const auto& list = static_cast<const ListBox&>(c);
        DWORD style = child | WS_VSCROLL | LBS_NOTIFY;
        // Without this style the system shrinks the list box to a whole number of rows, and its
        // height would no longer match the model's bounds.
        if (!list.IntegralHeight()) style |= LBS_NOINTEGRALHEIGHT;
        return {L"LISTBOX", style, WS_EX_CLIENTEDGE};
    }
    case Kind::ProgressBar: return {PROGRESS_CLASSW, child, 0};
    }
    return {L"STATIC", child, 0};
}

// The input method: closed (the user may still open it) or off for the window.
void ApplyImeMode(HWND hwnd, ImeMode mode) {
    // Any other mode leaves the window's input method as it is. A null context takes the input
    // method away from the window, while Closed keeps the context and only switches it off. A
    // context obtained from ImmGetContext has to be released.
    if (mode == ImeMode::Disabled) {
        ImmAssociateContext(hwnd, nullptr);
    } else if (mode == ImeMode::Closed) {
        if (HIMC context = ImmGetContext(hwnd)) {
            ImmSetOpenStatus(context, FALSE);
            ImmReleaseContext(hwnd, context);
        }
    }
}

// Puts the model's bounds, scaled to pixels, onto the window. For a form the model gives the
// client size, so the frame is added around it. The size is scaled by the form's own DPI, but the
// position on the screen by the system DPI.
void ApplyBounds(Control& c, HWND hwnd) {
    const UINT dpi = DpiOf(c);
    if (c.GetKind() == Kind::Form) {
        auto& form = static_cast<Form&>(c);
        const Size client = form.ClientSize();
        const RECT outer = AdjustedWindowRect(Scale(client.Width, dpi), Scale(client.Height, dpi), FormStyle(form),
                                              FormExStyle(form), dpi);
        const UINT screenDpi = SystemDpi();
        SetWindowPos(hwnd, nullptr, Scale(form.Left(), screenDpi), Scale(form.Top(), screenDpi),
                     outer.right - outer.left, outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const Rect r = c.Bounds();
    // The frame is a child of the group box's window, so it sits at 0, 0 and takes the full size
    // of the box.
    if (Peer* peer = PeerOf(c); peer && peer->groupFrame)
        SetWindowPos(peer->groupFrame, nullptr, 0, 0, Scale(r.Width, dpi), Scale(r.Height, dpi),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    int height = Scale(r.Height, dpi);
    // The height given to a drop-down combo box includes its open list; the closed part gets its
    // height from the font. A box 21 high in the model therefore passes 21 + 200 = 221 to Scale.
    if (c.GetKind() == Kind::ComboBox) height = Scale(r.Height + DropDownHeight, dpi);
    SetWindowPos(hwnd, nullptr, Scale(r.Left, dpi), Scale(r.Top, dpi), Scale(r.Width, dpi), height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ApplyText(Control& c, HWND hwnd) {
    switch (c.GetKind()) {
    case Kind::ComboBox:
    case Kind::ListBox:
    case Kind::ProgressBar:
    case Kind::Image:
    case Kind::Bevel: return;
    case Kind::Edit:
    case Kind::Memo:
        // Only a real change: setting the same text would move the caret as the user types.
        if (ReadWindowText(hwnd) == c.Text()) return;
        break;
    default: break;
    }
    SetWindowTextW(hwnd, WindowText(c.Text()).c_str());
    if (Peer* peer = PeerOf(c); peer && peer->groupFrame) SetWindowTextW(peer->groupFrame, WindowText(c.Text()).c_str());
    // The panel's class is registered by this program, so there is no system control behind it to
    // redraw the new caption.
    if (c.GetKind() == Kind::Panel) InvalidateRect(hwnd, nullptr, TRUE);
}

// Walks the whole subtree, because EnabledInTree can change for a child when only a parent's flag
// did. A control without a window is skipped, but its children are still visited.
void ApplyEnabledTree(Control& c) {
    if (HWND hwnd = HwndOf(&c)) {
        // A form is disabled only by a modal form or the program, not by its own flag's
        // parents (it has none).
        EnableWindow(hwnd, c.EnabledInTree());
    }
    for (auto& child : c.Children()) ApplyEnabledTree(*child);
}

// Sets the font on the control and on the descendants that take it over. A child with ParentFont
// off ends the walk on its branch, so its own children are not reached either.
void ApplyFontTree(Control& c) {
    if (HWND hwnd = HwndOf(&c)) {
        SendMessageW(hwnd, WM_SETFONT, WPARAM(FontFor(c.GetFont(), DpiOf(c))), TRUE);
        if (Peer* peer = PeerOf(c); peer && peer->groupFrame)
            SendMessageW(peer->groupFrame, WM_SETFONT, WPARAM(FontFor(c.GetFont(), DpiOf(c))), TRUE);
        // Sent after WM_SETFONT, because a list box takes a new row height from a new font and
        // would override the model's ItemHeight.
        if (c.GetKind() == Kind::ListBox)
            SendMessageW(hwnd, LB_SETITEMHEIGHT, 0, Scale(static_cast<ListBox&>(c).ItemHeight(), DpiOf(c)));
    }
    for (auto& child : c.Children())
        if (child->ParentFont()) ApplyFontTree(*child);
}

// Follows ParentColor as ApplyFontTree follows ParentFont: a child with a colour of its own is not
// repainted, nor is anything below it.
void InvalidateTree(Control& c) {
    if (HWND hwnd = HwndOf(&c)) InvalidateRect(hwnd, nullptr, TRUE);
    for (auto& child : c.Children())
        if (child->ParentColor()) InvalidateTree(*child);
}

void ApplyItems(Control& c, HWND hwnd) {
    const bool combo = c.GetKind() == Kind::ComboBox;
    const auto& items = combo ? static_cast<ComboBox&>(c).Items() : static_cast<ListBox&>(c).Items();
    const UINT getCount = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
    const int count = int(SendMessageW(hwnd, getCount, 0, 0));
    // Lines are mostly appended one at a time (the progress list): add only the new one.
    if (count + 1 == int(items.size())) {
        // The converted string is a temporary that lives until SendMessageW returns. That is long
        // enough, as the call is synchronous and the list keeps its own copy of the text.
        SendMessageW(hwnd, add, 0, LPARAM(platform::Utf8ToUtf16(items.back()).c_str()));
        return;
    }
    // Equal counts also come here, since a line may have changed: 5 against 5 refills, while 4 in
    // the window against 5 in the model took the short way above. Redrawing is off meanwhile to
    // avoid flicker, so the window has to be invalidated afterwards.
    SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hwnd, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) SendMessageW(hwnd, add, 0, LPARAM(platform::Utf8ToUtf16(item).c_str()));
    SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// An index of -1 clears the selection in both kinds of list. Other kinds of control are ignored,
// so callers need not check.
void ApplyItemIndex(Control& c, HWND hwnd) {
    if (c.GetKind() == Kind::ComboBox)
        SendMessageW(hwnd, CB_SETCURSEL, WPARAM(static_cast<ComboBox&>(c).ItemIndex()), 0);
    else if (c.GetKind() == Kind::ListBox)
        SendMessageW(hwnd, LB_SETCURSEL, WPARAM(static_cast<ListBox&>(c).ItemIndex()), 0);
}

// The peer owns the bitmap or icon, so the old one is freed before the name is looked up again.
// The name is tried as a bitmap first and as an icon only if that fails; an empty name leaves the
// control without a picture.
void ApplyPicture(Control& c, Peer& peer) {
    if (peer.bitmap) DeleteObject(peer.bitmap);
    if (peer.icon) DestroyIcon(peer.icon);
    peer.bitmap = nullptr;
    peer.icon = nullptr;
    const std::string& name = static_cast<Image&>(c).Picture();
    if (!name.empty()) {
        const std::wstring wide = platform::Utf8ToUtf16(name);
        // With zero sizes and no LR_DEFAULTSIZE, the bitmap loads at the size stored in the
        // resource. pictureSize then holds those pixels unscaled, whereas for an icon it holds the
        // control's scaled size.
        peer.bitmap = HBITMAP(LoadImageW(resourceModule, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        if (peer.bitmap) {
            BITMAP info{};
            GetObjectW(peer.bitmap, sizeof info, &info);
            peer.pictureSize = {info.bmWidth, info.bmHeight};
        } else {
            // Icons are drawn at the control's size, so that a larger DPI gets the larger image.
            const UINT dpi = DpiOf(c);
            const int w = Scale(c.Width(), dpi), h = Scale(c.Height(), dpi);
            peer.icon = HICON(LoadImageW(resourceModule, wide.c_str(), IMAGE_ICON, w, h, 0));
            peer.pictureSize = {w, h};
        }
    }
    InvalidateRect(peer.hwnd, nullptr, TRUE);
}

void ApplyAppearance(Control& c, Peer& peer);

}  // namespace

// Has to run before the first CreateNativeWindow, which names these classes. The classes belong to
// the executable's module, the same one CreateNativeWindow passes, while the icon and pictures
// come from the given module.
void RegisterWindowClasses(HINSTANCE module) {
    resourceModule = module;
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
            // A form is repainted whole when its width or height changes, not just in the newly
            // uncovered strip.
            wc.style |= CS_HREDRAW | CS_VREDRAW;
        }
        wc.lpszClassName = def.name;
        RegisterClassExW(&wc);
    }
}

HINSTANCE ResourceModule() { return resourceModule; }

Peer* PeerOf(const Control& control) { return static_cast<Peer*>(control.NativePeer()); }
// Gives null for a window without the property, such as the system frame inside a group box, so
// callers must check the result.
Peer* PeerOf(HWND hwnd) { return hwnd ? static_cast<Peer*>(GetPropW(hwnd, PeerProperty)) : nullptr; }

// Works from any window inside a form, as GA_ROOT climbs to the top-level window first. Gives null
// when that window has no peer or its control is not a form.
Form* FormOfWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    Peer* peer = PeerOf(GetAncestor(hwnd, GA_ROOT));
    return peer && peer->control->GetKind() == Kind::Form ? static_cast<Form*>(peer->control) : nullptr;
}

// Used when the window is made, when its outer size is worked out and when its style changes, so
// that the three agree on the frame. WS_VISIBLE is not included, and a caller restyling a live
// window has to add it back.
DWORD FormStyle(const Form& form) {
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    switch (form.GetBorderStyle()) {
    case BorderStyle::None: return style;
    case BorderStyle::Single:
    case BorderStyle::Dialog: style |= WS_CAPTION; break;
    case BorderStyle::Sizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
    }
    const unsigned icons = form.BorderIcons();
    // The minimise and maximise boxes need WS_SYSMENU, so they are looked at only inside this
    // test. A Single form with the system menu and minimise icons gets WS_SYSMENU and
    // WS_MINIMIZEBOX; a Dialog form with the same icons gets WS_SYSMENU alone.
    if (icons & IconSystemMenu) {
        style |= WS_SYSMENU;
        if (form.GetBorderStyle() != BorderStyle::Dialog) {
            if (icons & IconMinimize) style |= WS_MINIMIZEBOX;
            if (icons & IconMaximize) style |= WS_MAXIMIZEBOX;
        }
    }
    return style;
}

DWORD FormExStyle(const Form& form) {
    DWORD ex = WS_EX_CONTROLPARENT;
    if (form.GetBorderStyle() == BorderStyle::Dialog) ex |= WS_EX_DLGMODALFRAME;
    return ex;
}

// Makes the window for a control and brings it up to date with the model. An existing peer is
// kept, which lets ApplyAppearance replace a window while pointers to the peer stay valid. The
// parent's window must exist first, as a WS_CHILD window cannot be made without one. On failure
// the result is null and the peer remains, with no window.
HWND CreateNativeWindow(Control& c) {
    auto* peer = static_cast<Peer*>(c.NativePeer());
    if (!peer) {
        peer = new Peer;
        peer->control = &c;
        peer->dpi = c.GetKind() == Kind::Form ? SystemDpi() : 96;
        c.SetNativePeer(peer);
    }
    const NativeKind kind = NativeKindOf(c);
    HWND parent = c.Parent() ? HwndOf(c.Parent()) : nullptr;
    HWND hwnd = CreateWindowExW(kind.exStyle, kind.className, L"", kind.style, 0, 0, 0, 0, parent, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    peer->hwnd = hwnd;
    if (!hwnd) return nullptr;
    // Messages sent during CreateWindowExW arrive before this line, so for them PeerOf(hwnd) still
    // gives null.
    SetPropW(hwnd, PeerProperty, peer);
    const std::wstring_view cls = kind.className;
    // The program's own classes already have its window procedures; only the system's controls
    // need the subclass to pass their messages through the program.
    if (cls != FormClass && cls != PanelClass && cls != BevelClass && cls != ImageClass)
        SetWindowSubclass(hwnd, ControlSubclassProc, 1, 0);
    // Children added later lie on top of earlier ones, as in the model.
    if (parent) SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (c.GetKind() == Kind::GroupBox) {
        // The frame and caption are the system's group box, beneath the box's controls.
        peer->groupFrame = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX,
                                           0, 0, 0, 0, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowPos(peer->groupFrame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Comes last, because it reads both the window and the group frame from the peer.
    ApplyAll(c);
    return hwnd;
}

// Frees the window and the pictures but not the Peer, which stays attached to its control. The
// subclass and the property go before DestroyWindow, so that messages sent during destruction no
// longer find the peer through the window.
void DestroyNativeWindow(Peer& peer) {
    peer.groupFrame = nullptr;  // a child of the window, destroyed with it
    if (peer.hwnd) {
        RemoveWindowSubclass(peer.hwnd, ControlSubclassProc, 1);
        RemovePropW(peer.hwnd, PeerProperty);
        DestroyWindow(peer.hwnd);
        peer.hwnd = nullptr;
    }
    if (peer.bitmap) DeleteObject(peer.bitmap);
    if (peer.icon) DestroyIcon(peer.icon);
    peer.bitmap = nullptr;
    peer.icon = nullptr;
}

// Brings a new window in line with the model. Items come before ItemIndex, since a selection needs
// its line to exist. Appearance must stay out of this list: for several kinds it makes the window
// afresh, which calls ApplyAll again and would not end.
void ApplyAll(Control& c) {
    for (Property p : {Property::Bounds, Property::FontStyle, Property::Caption, Property::Enabled,
                       Property::Checked, Property::Items, Property::ItemIndex, Property::Progress,
                       Property::Picture, Property::ReadOnly, Property::MaxLength})
        ApplyProperty(c, p);
    if (HWND hwnd = HwndOf(&c)) {
        if (c.GetKind() == Kind::Edit) {
            auto& edit = static_cast<Edit&>(c);
            SendMessageW(hwnd, EM_SETPASSWORDCHAR, WPARAM(edit.PasswordChar()), 0);
            ApplyImeMode(hwnd, edit.GetImeMode());
        }
        if (c.GetKind() == Kind::ListBox) ApplyImeMode(hwnd, static_cast<ListBox&>(c).GetImeMode());
        // Done last, so that the control appears with its state already set. SW_SHOWNA shows it
        // without activating it, and a form's visibility is not touched here.
        if (c.GetKind() != Kind::Form) ShowWindow(hwnd, c.Visible() ? SW_SHOWNA : SW_HIDE);
    }
}

// Does nothing while the control has no window; the properties that ApplyAll covers are caught up
// when one is made. The checks of the kind guard the casts, since a property may be applied to a
// control that does not have it.
void ApplyProperty(Control& c, Property property) {
    Peer* peer = PeerOf(c);
    HWND hwnd = peer ? peer->hwnd : nullptr;
    if (!hwnd) return;
    switch (property) {
    case Property::Bounds: ApplyBounds(c, hwnd); break;
    case Property::Caption: ApplyText(c, hwnd); break;
    case Property::Hint: break;  // hints are shown by the pages themselves
    case Property::Enabled: ApplyEnabledTree(c); break;
    case Property::Visible:
        if (c.GetKind() != Kind::Form) ShowWindow(hwnd, c.Visible() ? SW_SHOWNA : SW_HIDE);
        break;
    case Property::FontStyle: ApplyFontTree(c); break;
    case Property::BackColor: InvalidateTree(c); break;
    case Property::Checked:
        if (c.GetKind() == Kind::RadioButton || c.GetKind() == Kind::CheckBox) {
            const bool on = c.GetKind() == Kind::RadioButton ? static_cast<RadioButton&>(c).Checked()
                                                             : static_cast<CheckBox&>(c).Checked();
            SendMessageW(hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        break;
    case Property::Items:
        if (c.GetKind() == Kind::ComboBox || c.GetKind() == Kind::ListBox) {
            ApplyItems(c, hwnd);
            // Refilling the list drops its selection, so the model's index is set again.
            ApplyItemIndex(c, hwnd);
        }
        break;
    case Property::ItemIndex: ApplyItemIndex(c, hwnd); break;
    case Property::Progress:
        if (c.GetKind() == Kind::ProgressBar) {
            auto& bar = static_cast<ProgressBar&>(c);
            // The range goes first, because the bar holds a position within its current range:
            // with 0 to 100 still set, a position of 150 would stop at 100.
            SendMessageW(hwnd, PBM_SETRANGE32, WPARAM(bar.Min()), LPARAM(bar.Max()));
            SendMessageW(hwnd, PBM_SETPOS, WPARAM(bar.Position()), 0);
        }
        break;
    case Property::Picture:
        if (c.GetKind() == Kind::Image) ApplyPicture(c, *peer);
        break;
    case Property::Appearance: ApplyAppearance(c, *peer); break;
    case Property::ReadOnly:
        if (c.GetKind() == Kind::Edit || c.GetKind() == Kind::Memo) {
            const bool on = c.GetKind() == Kind::Edit ? static_cast<Edit&>(c).ReadOnly() : static_cast<Memo&>(c).ReadOnly();
            SendMessageW(hwnd, EM_SETREADONLY, on, 0);
        }
        break;
    case Property::MaxLength:
        // A limit of 0 means the system's maximum, not an empty field. The limit holds for what
        // the user enters, not for text set by the program.
        if (c.GetKind() == Kind::Edit) SendMessageW(hwnd, EM_LIMITTEXT, WPARAM(static_cast<Edit&>(c).MaxLength()), 0);
        break;
    case Property::WindowState:
        // A hidden form stays hidden: minimising would show it as an icon.
        if (c.GetKind() == Kind::Form && IsWindowVisible(hwnd))
            ShowWindow(hwnd, static_cast<Form&>(c).GetWindowState() == WindowState::Minimized ? SW_MINIMIZE : SW_RESTORE);
        break;
    }
}

namespace {

// Restores the model's stacking order of a parent's native children (later on top).
void Restack(Control& parent) {
    for (auto& child : parent.Children())
        if (HWND hwnd = HwndOf(child.get()))
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Applies a change of style in one of three ways: a form is restyled in place, the kinds painted
// by the program and edit fields are repainted, and the remaining kinds get a new window.
void ApplyAppearance(Control& c, Peer& peer) {
    switch (c.GetKind()) {
    case Kind::Form: {
        auto& form = static_cast<Form&>(c);
        // FormStyle has no WS_VISIBLE, so the current bit is carried over; without it, a form on
        // the screen would be marked hidden.
        SetWindowLongPtrW(peer.hwnd, GWL_STYLE, LONG_PTR(FormStyle(form) | (GetWindowLongPtrW(peer.hwnd, GWL_STYLE) & WS_VISIBLE)));
        SetWindowLongPtrW(peer.hwnd, GWL_EXSTYLE, LONG_PTR(FormExStyle(form)));
        // The system keeps using the old frame until SWP_FRAMECHANGED makes it work out the new
        // one. The bounds follow, because another frame needs another outer size for the same
        // client area.
        SetWindowPos(peer.hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        ApplyBounds(c, peer.hwnd);
        return;
    }
    case Kind::Panel:
    case Kind::GroupBox:
    case Kind::Bevel:
    case Kind::Image: InvalidateRect(peer.hwnd, nullptr, TRUE); return;
    case Kind::Edit: {
        auto& edit = static_cast<Edit&>(c);
        SendMessageW(peer.hwnd, EM_SETPASSWORDCHAR, WPARAM(edit.PasswordChar()), 0);
        InvalidateRect(peer.hwnd, nullptr, TRUE);
        return;
    }
    default: break;
    }
    // Styles a control takes only when it is made (word wrap, list style, scroll bars):
    // made afresh, in its place among its siblings.
    const bool hadFocus = GetFocus() == peer.hwnd;
    // Containers have returned above, and that matters: destroying a window takes its child
    // windows with it. Focus is noted beforehand, as it is lost along with the old window.
    DestroyNativeWindow(peer);
    CreateNativeWindow(c);
    // The new window was put on top of its siblings. With children A, B and C and B made afresh,
    // raising A, then B, then C leaves C on top again.
    if (c.Parent()) Restack(*c.Parent());
    if (hadFocus) {
        // SetFocus sends its focus messages before it returns, so the flag is up for exactly that
        // time. The same peer was reused, and its hwnd is already the new window.
        settingFocus = true;
        SetFocus(peer.hwnd);
        settingFocus = false;
    }
}

}  // namespace

// Reapplies whatever depends on the DPI to everything below the control, but not to the control
// itself. Unlike ApplyFontTree it ignores ParentFont, since a child with its own font has to be
// scaled too.
void RelayoutChildren(Control& control) {
    for (auto& child : control.Children()) {
        if (HWND hwnd = HwndOf(child.get())) {
            ApplyBounds(*child, hwnd);
            SendMessageW(hwnd, WM_SETFONT, WPARAM(FontFor(child->GetFont(), DpiOf(*child))), TRUE);
            // An icon is loaded at the control's scaled size, so it has to be loaded again.
            if (child->GetKind() == Kind::Image) ApplyPicture(*child, *PeerOf(*child));
        }
        RelayoutChildren(*child);
    }
}

// Marks the button that Enter would press. A focused button takes the mark from the form's
// default: with OK as default and focus on Cancel, Cancel alone is drawn as default. When focus is
// elsewhere or null, IsDefault decides again.
void UpdateDefaultButtons(Form& form, Control* focused) {
    const bool buttonFocused = focused && focused->GetKind() == Kind::Button;
    std::vector<Control*> stack{&form};
    while (!stack.empty()) {
        Control* c = stack.back();
        stack.pop_back();
        // Children are added before the tests below, so skipping a control does not skip what lies
        // inside it.
        for (auto& child : c->Children()) stack.push_back(child.get());
        if (c->GetKind() != Kind::Button) continue;
        HWND hwnd = HwndOf(c);
        if (!hwnd) continue;
        const bool isDefault = buttonFocused ? c == focused : static_cast<Button*>(c)->IsDefault();
        SendMessageW(hwnd, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

}  // namespace ui::win32
