// Native windows for the model's forms and controls, and the model's properties put
// onto them: one visitor says which window each kind gets (WindowMaker), one how each
// kind shows a property (Applier).
#include <windows.h>

#include <algorithm>

#include <commctrl.h>
#include <imm.h>

#include "platform/win32/Utf16.h"
#include "ui/ControlVisitor.h"
#include "ui/Controls.h"
#include "frontend/win32/Internal.h"
#include "ui/Application.h"

namespace ui::win32 {

namespace {

// Height of the list of a drop-down box, in model pixels.
constexpr int DropDownHeight = 200;

// The input method: closed (the user may still open it) or off for the window.
void ApplyImeMode(HWND hwnd, ImeMode mode) {
    if (mode == ImeMode::Disabled) {
        ImmAssociateContext(hwnd, nullptr);
    } else if (mode == ImeMode::Closed) {
        if (HIMC context = ImmGetContext(hwnd)) {
            ImmSetOpenStatus(context, FALSE);
            ImmReleaseContext(hwnd, context);
        }
    }
}

void ApplyProperty(Peer& peer, Property property);

// The control's caption as the text of a window (the control's own, or a group box's frame).
void SetText(Control& c, HWND hwnd) { SetWindowTextW(hwnd, WindowText(c.Text()).c_str()); }

void SetFont(Control& c, HWND hwnd) { SendMessageW(hwnd, WM_SETFONT, WPARAM(FontFor(c.GetFont(), DpiOf(c))), TRUE); }

void ChildBounds(Control& c, HWND hwnd, int extraHeight = 0) {
    const UINT dpi = DpiOf(c);
    const Rect r = c.Bounds();
    SetWindowPos(hwnd, nullptr, Scale(r.Left, dpi), Scale(r.Top, dpi), Scale(r.Width, dpi),
                 Scale(r.Height + extraHeight, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormBounds(Form& form, HWND hwnd);

// The layout DPI was lowered for a form that would not fit the work area: every form
// made so far is laid out again at it.
void RelayoutForms() {
    for (Form* form : App().Forms()) {
        Peer* peer = PeerOf(*form);
        HWND hwnd = HwndOf(form);
        if (!peer || !hwnd) continue;
        peer->dpi = LayoutDpi(WindowDpi(hwnd));
        FormBounds(*form, hwnd);
        RelayoutChildren(*form);
    }
}

void FormBounds(Form& form, HWND hwnd) {
    if (FitLayoutDpi(form)) return RelayoutForms();
    const UINT dpi = DpiOf(form);
    const Size client = form.ClientSize();
    // The frame is the system's, at the screen's DPI; the client area is the layout's.
    const RECT outer = AdjustedWindowRect(Scale(client.Width, dpi), Scale(client.Height, dpi), FormStyle(form),
                                          FormExStyle(form), WindowDpi(hwnd));
    const UINT screenDpi = ScreenLayoutDpi();
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    int x = Scale(form.Left(), screenDpi), y = Scale(form.Top(), screenDpi);
    if (form.Visible() && !IsWindowVisible(hwnd)) {
        // The model puts a form inside the work area as it is shown; what its layout
        // pixels lose in rounding is not let out of it either. A window the user drags
        // later goes where the user takes it.
        const RECT work = WorkAreaPixels();
        x = std::max(int(work.left), std::min(x, int(work.right) - width));
        y = std::max(int(work.top), std::min(y, int(work.bottom) - height));
    }
    SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ApplyEnabledTree(Control& c) {
    if (HWND hwnd = HwndOf(&c)) {
        // A form is disabled only by a modal form or the program, not by its own flag's
        // parents (it has none).
        EnableWindow(hwnd, c.EnabledInTree());
    }
    for (auto& child : c.Children()) ApplyEnabledTree(*child);
}

// Children that take their parent's font follow it, each as its kind does.
void FontChildren(Control& c) {
    for (auto& child : c.Children())
        if (child->ParentFont())
            if (Peer* peer = PeerOf(*child)) ApplyProperty(*peer, Property::FontStyle);
}

void InvalidateTree(Control& c) {
    if (HWND hwnd = HwndOf(&c)) InvalidateRect(hwnd, nullptr, TRUE);
    for (auto& child : c.Children())
        if (child->ParentColor()) InvalidateTree(*child);
}

// The items of a drop-down box or a list (the messages differ only in name).
struct ListMessages {
    UINT getCount, add, reset, setSelection;
};
constexpr ListMessages ComboMessages{CB_GETCOUNT, CB_ADDSTRING, CB_RESETCONTENT, CB_SETCURSEL};
constexpr ListMessages ListBoxMessages{LB_GETCOUNT, LB_ADDSTRING, LB_RESETCONTENT, LB_SETCURSEL};

void ApplyItems(HWND hwnd, const std::vector<std::string>& items, const ListMessages& m) {
    const int count = int(SendMessageW(hwnd, m.getCount, 0, 0));
    // Lines are mostly appended one at a time (the progress list): add only the new one.
    if (count + 1 == int(items.size())) {
        SendMessageW(hwnd, m.add, 0, LPARAM(platform::Utf8ToUtf16(items.back()).c_str()));
        return;
    }
    SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hwnd, m.reset, 0, 0);
    for (const std::string& item : items) SendMessageW(hwnd, m.add, 0, LPARAM(platform::Utf8ToUtf16(item).c_str()));
    SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// A picture resource: at a layout DPI that takes the pictures drawn at twice the size,
// NAME_2X where there is one (density 2), else NAME.
HANDLE LoadPicture(const std::string& name, UINT dpi, UINT type, int width, int height, UINT flags, int& density) {
    if (DoubleSizePictures(dpi)) {
        const std::wstring twice = platform::Utf8ToUtf16(name + "_2X");
        if (HANDLE handle = LoadImageW(ResourceModule(), twice.c_str(), type, width, height, flags)) {
            density = 2;
            return handle;
        }
    }
    density = 1;
    return LoadImageW(ResourceModule(), platform::Utf8ToUtf16(name).c_str(), type, width, height, flags);
}

void ApplyPicture(Image& image, Peer& peer) {
    if (peer.bitmap) DeleteObject(peer.bitmap);
    if (peer.icon) DestroyIcon(peer.icon);
    peer.bitmap = nullptr;
    peer.icon = nullptr;
    peer.pictureDensity = 1;
    const std::string& name = image.Picture();
    if (!name.empty()) {
        const UINT dpi = DpiOf(image);
        peer.bitmap = HBITMAP(LoadPicture(name, dpi, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION, peer.pictureDensity));
        if (peer.bitmap) {
            BITMAP info{};
            GetObjectW(peer.bitmap, sizeof info, &info);
            peer.pictureSize = {info.bmWidth, info.bmHeight};
        } else {
            // Icons are drawn at the control's size, so that a larger DPI gets the larger
            // image; the 2x icon's larger picture is the one scaled to it there.
            int density = 1;
            const int w = Scale(image.Width(), dpi), h = Scale(image.Height(), dpi);
            peer.icon = HICON(LoadPicture(name, dpi, IMAGE_ICON, w, h, 0, density));
            peer.pictureSize = {w, h};
        }
    }
    InvalidateRect(peer.hwnd, nullptr, TRUE);
}

// Whether two children share some of their area.
bool Overlap(const Rect& a, const Rect& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height && b.Top < a.Top + a.Height;
}

// The window order of a parent's children, first on top: the layout's, which is the
// order screen readers read them in; a child that lies over earlier ones goes right above
// the topmost of them, so that where children overlap the later one shows, as in the
// model. Each label then right above the input it names.
void Restack(Control& parent) {
    std::vector<Control*> order;
    for (auto& child : parent.Children()) {
        if (!HwndOf(child.get())) continue;
        const Rect bounds = child->Bounds();
        order.insert(std::find_if(order.begin(), order.end(),
                                  [&](const Control* earlier) { return Overlap(earlier->Bounds(), bounds); }),
                     child.get());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        SetWindowPos(HwndOf(*it), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ExposeNames(parent);
}

// Styles a control takes only when it is made (word wrap, list style, scroll bars): the
// window is made afresh, in its place among its siblings.
void Remake(Control& c, Peer& peer) {
    const bool hadFocus = GetFocus() == peer.hwnd;
    DestroyNativeWindow(peer);
    CreateNativeWindow(c);
    if (c.Parent()) Restack(*c.Parent());
    if (hadFocus) {
        ScopedFlag setting(settingFocus);
        SetFocus(peer.hwnd);
    }
}

// ---- Tab stops --------------------------------------------------------------------------

// The dialog styles that say where Tab stops, as the model has it (Form::TabStops):
// WS_TABSTOP on a tab stop, of a group of options only on its checked one (the first
// when none is); WS_GROUP on every focusable control that starts a group, which is each
// one but the options after the first of their group.
DWORD TabStyles(Control& c) {
    if (!c.Focusable()) return 0;
    DWORD styles = (c.TabStop() ? WS_TABSTOP : 0) | WS_GROUP;
    VisitAs(c, [&](RadioButton& option) {
        const std::vector<RadioButton*> group = option.Group();
        RadioButton* stop = group.front();
        for (RadioButton* other : group)
            if (other->Checked()) stop = other;
        styles = (&option == stop && option.TabStop() ? WS_TABSTOP : 0) | (&option == group.front() ? WS_GROUP : 0);
    }, [](Control&) {});
    return styles;
}

// The number of UTF-16 units of the first chars characters of a text, as the window has it.
int Utf16Length(const std::string& text, int chars) {
    return int(WindowText(FirstChars(text, std::size_t(std::max(chars, 0)))).size());
}

// ---- Per kind: which native window --------------------------------------------------------

constexpr DWORD Child = WS_CHILD | WS_CLIPSIBLINGS;

class WindowMaker final : public ControlVisitor {
public:
    explicit WindowMaker(Peer& peer) : peer_(peer) {}

    void Visit(Form& form) override {
        peer_.dpi = ScreenLayoutDpi();
        if (Make(FormClass, FormStyle(form), FormExStyle(form))) ExposeDialog(form);
    }
    void Visit(Panel&) override { Make(PanelClass, Child | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT); }
    void Visit(GroupBox&) override {
        // Not clipping its children: the system's frame inside draws no background of its own.
        if (!Make(PanelClass, Child, WS_EX_CONTROLPARENT)) return;
        // The frame and caption are the system's group box, beneath the box's controls.
        peer_.groupFrame = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0,
                                           0, 0, 0, peer_.hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowPos(peer_.groupFrame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    void Visit(Bevel&) override { Make(BevelClass, Child, 0); }
    void Visit(Image&) override { Make(ImageClass, Child, 0); }
    void Visit(Label& label) override {
        DWORD style = Child | (label.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP);
        if (!label.ShowAccelChar()) style |= SS_NOPREFIX;
        if (label.Layout() == TextLayout::Center && !label.WordWrap()) style |= SS_CENTERIMAGE;
        MakeStandard(L"STATIC", style, 0);
    }
    void Visit(Button& button) override {
        MakeStandard(L"BUTTON", Child | TabStyles(button) | (button.IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0);
    }
    void Visit(RadioButton& option) override { MakeStandard(L"BUTTON", Child | TabStyles(option) | BS_RADIOBUTTON, 0); }
    void Visit(CheckBox& box) override { MakeStandard(L"BUTTON", Child | TabStyles(box) | BS_CHECKBOX, 0); }
    void Visit(Edit& edit) override {
        peer_.windowBackground = true;
        if (!MakeStandard(L"EDIT", Child | TabStyles(edit) | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE)) return;
        SendMessageW(peer_.hwnd, EM_SETPASSWORDCHAR, WPARAM(edit.PasswordChar()), 0);
        ApplyImeMode(peer_.hwnd, edit.GetImeMode());
    }
    void Visit(Memo& memo) override {
        peer_.windowBackground = true;
        DWORD style = Child | TabStyles(memo) | ES_MULTILINE | ES_AUTOVSCROLL;
        const ScrollBars bars = memo.GetScrollBars();
        if (bars == ScrollBars::Vertical || bars == ScrollBars::Both) style |= WS_VSCROLL;
        if (bars == ScrollBars::Horizontal || bars == ScrollBars::Both) style |= WS_HSCROLL;
        if (!memo.WordWrap()) style |= ES_AUTOHSCROLL;
        if (MakeStandard(L"EDIT", style, WS_EX_CLIENTEDGE)) WatchFocusFrame(peer_.hwnd);
    }
    void Visit(ComboBox& combo) override {
        peer_.windowBackground = true;
        const DWORD style =
            combo.Style() == ComboStyle::DropDownList ? CBS_DROPDOWNLIST : (CBS_DROPDOWN | CBS_AUTOHSCROLL);
        MakeStandard(L"COMBOBOX", Child | TabStyles(combo) | WS_VSCROLL | style, 0);
    }
    void Visit(ListBox& list) override {
        peer_.windowBackground = true;
        DWORD style = Child | TabStyles(list) | WS_VSCROLL | LBS_NOTIFY;
        if (!list.IntegralHeight()) style |= LBS_NOINTEGRALHEIGHT;
        if (!MakeStandard(L"LISTBOX", style, WS_EX_CLIENTEDGE)) return;
        ApplyImeMode(peer_.hwnd, list.GetImeMode());
    }
    void Visit(ProgressBar&) override { MakeStandard(PROGRESS_CLASSW, Child, 0); }

private:
    // A window of one of our own classes.
    bool Make(const wchar_t* className, DWORD style, DWORD exStyle) {
        Control& c = *peer_.control;
        HWND parent = c.Parent() ? HwndOf(c.Parent()) : nullptr;
        peer_.hwnd = CreateWindowExW(exStyle, className, L"", style, 0, 0, 0, 0, parent, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        if (!peer_.hwnd) return false;
        AttachPeer(peer_.hwnd, peer_);
        if (subclass_) SetWindowSubclass(peer_.hwnd, ControlSubclassProc, 1, 0);
        // Children added later lie on top of earlier ones, as in the model.
        if (parent) SetWindowPos(peer_.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return true;
    }
    // One of the system's controls: subclassed, so that the model hears of its focus.
    bool MakeStandard(const wchar_t* className, DWORD style, DWORD exStyle) {
        subclass_ = true;
        return Make(className, style, exStyle);
    }

    Peer& peer_;
    bool subclass_ = false;
};

// ---- Per kind: the model's properties on the native window -----------------------------------

// Puts one property onto the window. Each kind handles what it shows its own way and
// leaves the rest to Common.
class Applier final : public ControlVisitor {
public:
    Applier(Peer& peer, Property property) : peer_(peer), hwnd_(peer.hwnd), property_(property) {}

    void Visit(Form& form) override {
        switch (property_) {
        case Property::Bounds: FormBounds(form, hwnd_); return;
        case Property::Visible: return;  // ShowForm and HideForm
        case Property::Appearance:
            SetWindowLongPtrW(hwnd_, GWL_STYLE, LONG_PTR(FormStyle(form) | (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE)));
            SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, LONG_PTR(FormExStyle(form)));
            SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            FormBounds(form, hwnd_);
            return;
        case Property::WindowState:
            // A hidden form stays hidden: minimising would show it as an icon.
            if (IsWindowVisible(hwnd_))
                ShowWindow(hwnd_, form.GetWindowState() == WindowState::Minimized ? SW_MINIMIZE : SW_RESTORE);
            return;
        default: Common(form);
        }
    }
    void Visit(Panel& panel) override {
        if (property_ == Property::Appearance) return Invalidate();
        Common(panel);
        if (property_ == Property::Caption) Invalidate();
    }
    void Visit(GroupBox& box) override {
        HWND frame = peer_.groupFrame;
        switch (property_) {
        case Property::Bounds:
            if (frame)
                SetWindowPos(frame, nullptr, 0, 0, Scale(box.Width(), DpiOf(box)), Scale(box.Height(), DpiOf(box)),
                             SWP_NOZORDER | SWP_NOACTIVATE);
            Common(box);
            return;
        case Property::Caption:
            Common(box);
            if (frame) SetText(box, frame);
            return;
        case Property::FontStyle:
            SetFont(box, hwnd_);
            if (frame) SetFont(box, frame);
            FontChildren(box);
            return;
        case Property::Appearance: return Invalidate();
        default: Common(box);
        }
    }
    void Visit(Bevel& bevel) override {
        if (property_ == Property::Caption) return;
        if (property_ == Property::Appearance) return Invalidate();
        Common(bevel);
    }
    void Visit(Image& image) override {
        if (property_ == Property::Caption) return;
        if (property_ == Property::Picture) return ApplyPicture(image, peer_);
        if (property_ == Property::Appearance) return Invalidate();
        Common(image);
    }
    void Visit(Label& label) override { Common(label); }
    void Visit(Button& button) override { Common(button); }
    void Visit(RadioButton& option) override {
        if (property_ != Property::Checked) return Common(option);
        Check(option.Checked());
        // The group's tab stop follows the checked option.
        if (option.Parent()) ApplyTabStyles(*option.Parent());
    }
    void Visit(CheckBox& box) override {
        if (property_ == Property::Checked) return Check(box.Checked());
        Common(box);
    }
    void Visit(Edit& edit) override {
        switch (property_) {
        case Property::Caption: return EditText(edit);
        case Property::Appearance:
            SendMessageW(hwnd_, EM_SETPASSWORDCHAR, WPARAM(edit.PasswordChar()), 0);
            return Invalidate();
        case Property::ReadOnly: SendMessageW(hwnd_, EM_SETREADONLY, edit.ReadOnly(), 0); return;
        case Property::MaxLength: SendMessageW(hwnd_, EM_LIMITTEXT, WPARAM(edit.MaxLength()), 0); return;
        case Property::Selection:
            // A selection the native control made itself (typing, a click) is already shown.
            if (!nativeChange) {
                const int start = Utf16Length(edit.Text(), edit.SelStart());
                SendMessageW(hwnd_, EM_SETSEL, WPARAM(start), LPARAM(Utf16Length(edit.Text(), edit.SelStart() + edit.SelLength())));
            }
            return;
        default: Common(edit);
        }
    }
    void Visit(Memo& memo) override {
        switch (property_) {
        case Property::Caption: return EditText(memo);
        case Property::ReadOnly: SendMessageW(hwnd_, EM_SETREADONLY, memo.ReadOnly(), 0); return;
        default: Common(memo);
        }
    }
    void Visit(ComboBox& combo) override {
        switch (property_) {
        // The window's height includes the dropped-down list.
        case Property::Bounds: return ChildBounds(combo, hwnd_, DropDownHeight);
        case Property::Caption: return;  // the selected item
        case Property::Items: ApplyItems(hwnd_, combo.Items(), ComboMessages); [[fallthrough]];
        case Property::ItemIndex: SendMessageW(hwnd_, CB_SETCURSEL, WPARAM(combo.ItemIndex()), 0); return;
        default: Common(combo);
        }
    }
    void Visit(ListBox& list) override {
        switch (property_) {
        case Property::Caption: return;
        case Property::Items: ApplyItems(hwnd_, list.Items(), ListBoxMessages); [[fallthrough]];
        case Property::ItemIndex: SendMessageW(hwnd_, LB_SETCURSEL, WPARAM(list.ItemIndex()), 0); return;
        case Property::FontStyle:
            Common(list);
            SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, Scale(list.ItemHeight(), DpiOf(list)));
            return;
        default: Common(list);
        }
    }
    void Visit(ProgressBar& bar) override {
        switch (property_) {
        case Property::Caption: return;
        case Property::Progress:
            SendMessageW(hwnd_, PBM_SETRANGE32, WPARAM(bar.Min()), LPARAM(bar.Max()));
            SendMessageW(hwnd_, PBM_SETPOS, WPARAM(bar.Position()), 0);
            return;
        default: Common(bar);
        }
    }

private:
    // What every kind does alike; properties a kind does not have are ignored.
    void Common(Control& c) {
        switch (property_) {
        case Property::Bounds: ChildBounds(c, hwnd_); break;
        case Property::Caption: SetText(c, hwnd_); break;
        case Property::Enabled: ApplyEnabledTree(c); break;
        case Property::Visible: ShowWindow(hwnd_, c.Visible() ? SW_SHOWNA : SW_HIDE); break;
        case Property::FontStyle:
            SetFont(c, hwnd_);
            FontChildren(c);
            break;
        case Property::BackColor: InvalidateTree(c); break;
        case Property::Appearance: Remake(c, peer_); break;
        default: break;  // hints are shown by the pages themselves
        }
    }
    void Invalidate() { InvalidateRect(hwnd_, nullptr, TRUE); }
    void Check(bool on) { SendMessageW(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
    // Only a real change: setting the same text would move the caret as the user types.
    void EditText(Control& c) {
        if (ReadWindowText(hwnd_) != c.Text()) SetText(c, hwnd_);
    }

    Peer& peer_;
    HWND hwnd_;
    Property property_;
};

void ApplyProperty(Peer& peer, Property property) {
    if (!peer.hwnd) return;
    Applier applier(peer, property);
    peer.control->Accept(applier);
}

}  // namespace

DWORD FormStyle(const Form& form) {
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    switch (form.GetBorderStyle()) {
    case BorderStyle::None: return style;
    case BorderStyle::Single:
    case BorderStyle::Dialog: style |= WS_CAPTION; break;
    case BorderStyle::Sizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
    }
    const unsigned icons = form.BorderIcons();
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

HWND CreateNativeWindow(Control& c) {
    Peer& peer = NativePeerFor<Peer>(c);
    WindowMaker maker(peer);
    c.Accept(maker);
    if (!peer.hwnd) return nullptr;
    ApplyAll(c);
    return peer.hwnd;
}

void DestroyNativeWindow(Peer& peer) {
    peer.groupFrame = nullptr;  // a child of the window, destroyed with it
    if (peer.hwnd) {
        RemoveWindowSubclass(peer.hwnd, ControlSubclassProc, 1);
        DetachPeer(peer.hwnd);
        DestroyWindow(peer.hwnd);
        peer.hwnd = nullptr;
    }
    if (peer.bitmap) DeleteObject(peer.bitmap);
    if (peer.icon) DestroyIcon(peer.icon);
    peer.bitmap = nullptr;
    peer.icon = nullptr;
}

void ApplyAll(Control& c) {
    for (Property p : PropertiesShownOnCreation) ApplyProperty(c, p);
}

void ApplyProperty(Control& c, Property property) {
    if (Peer* peer = PeerOf(c)) ApplyProperty(*peer, property);
}

void RelayoutChildren(Control& control) {
    for (auto& child : control.Children()) {
        if (HWND hwnd = HwndOf(child.get())) {
            ApplyProperty(*child, Property::Bounds);
            SetFont(*child, hwnd);
            ApplyProperty(*child, Property::Picture);  // icons are loaded at the control's size
        }
        RelayoutChildren(*child);
    }
}

void ApplyTabStyles(Control& root) {
    for (auto& child : root.Children()) {
        if (HWND hwnd = HwndOf(child.get())) {
            const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
            const LONG_PTR wanted = (style & ~LONG_PTR(WS_TABSTOP | WS_GROUP)) | LONG_PTR(TabStyles(*child));
            if (wanted != style) SetWindowLongPtrW(hwnd, GWL_STYLE, wanted);
        }
        ApplyTabStyles(*child);
    }
}

void StackForReading(Control& root) {
    if (root.Children().empty()) return;
    Restack(root);
    for (auto& child : root.Children()) StackForReading(*child);
}

void UpdateDefaultButtons(Form& form, Control* focused) {
    for (const Form::DefaultLook& look : form.DefaultButtonLooks(focused))
        if (HWND hwnd = HwndOf(look.button))
            SendMessageW(hwnd, BM_SETSTYLE, look.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

}  // namespace ui::win32
