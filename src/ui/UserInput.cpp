/*
 * Turns user actions into calls on the form model, each behind a check that the action is possible
 * now. Actions on a control test Reachable; those on a form test the form first, then find the
 * control concerned and, where it is clicked or edited, test that too. Handlers run inside these
 * calls and may change the form, so the model is updated before an event fires.
 */
#include "ui/UserInput.h"

#include "ui/Application.h"

namespace ui::input {

namespace {

// What a real user can reach: shown, enabled, not behind a modal form, not held.
bool Reachable(const Control& c) {
    Form* form = c.OwnerForm();
    return form && c.Showing() && c.EnabledInTree() && App().AcceptsInput(*form);
}

void Fire(const NotifyEvent& event) {
    if (auto handler = event) handler();  // a copy: the handler may replace itself
}

// The first UTF-8 characters of a text, at most max of them (0: all).
std::string_view CutToChars(std::string_view text, int max) {
    return max <= 0 ? text : FirstChars(text, std::size_t(max));
}

// Searches depth first, a parent before its children, and passes over everything inside a hidden
// or disabled control. The key must already be upper case, as AcceleratorOf returns it.
Control* FindAccelerated(Control& root, char key) {
    for (auto& child : root.Children()) {
        Control& c = *child;
        if (!c.Showing() || !c.EnabledInTree()) continue;
        if (c.HasAccelerator() && AcceleratorOf(c.Text()) == key) return &c;
        if (Control* found = FindAccelerated(c, key)) return found;
    }
    return nullptr;
}

}  // namespace

// The focus moves first, so the click's handlers already find it there; the click goes ahead even
// if TakeFocus declines.
bool Click(Control& control, FocusCause cause) {
    if (!Reachable(control)) return false;
    if (control.Focusable()) control.TakeFocus(cause);
    control.Clicked();
    return true;
}

bool FocusByMouse(Control& control) {
    return Reachable(control) && control.TakeFocus(FocusCause::Mouse);
}

bool TypeText(Edit& edit, std::string_view text) {
    if (!Reachable(edit) || edit.ReadOnly()) return false;
    edit.TakeFocus(FocusCause::Mouse);
    // Cut before comparing, so that with a maximum of 3, typing "abcd" over "abc" counts as no
    // change and fires nothing.
    std::string_view typed = CutToChars(text, edit.MaxLength());
    if (edit.Text() != typed) {
        edit.SetText(typed);
        Fire(edit.OnChange);
    }
    edit.SetSelection(int(CharCount(typed)), 0);
    return true;
}

bool TypeKeys(Form& form, std::string_view text) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    auto* edit = dynamic_cast<Edit*>(form.ActiveControl());
    if (!edit || !Reachable(*edit) || edit->ReadOnly()) return false;
    // One UTF-8 character per round, with its continuation bytes. Text and selection are read
    // again each time, since an OnChange handler may have altered them.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        const std::string_view typed = text.substr(i, next - i);
        i = next;
        const std::string& now = edit->Text();
        const int count = int(CharCount(now));
        // The selection is replaced, so it frees room: with a maximum of 5 and 5 characters, 2 of
        // them selected, 5 - 2 + 1 = 4 fits; with none selected, 6 does not and the character is
        // skipped.
        if (edit->MaxLength() > 0 && count - edit->SelLength() + 1 > edit->MaxLength()) continue;
        const std::string_view before = FirstChars(now, std::size_t(edit->SelStart()));
        // Selection positions count characters, not bytes, hence FirstChars. Typing X over "bc" in
        // "abcd" gives "a" + "X" + "d", with the caret at 2.
        const std::string_view after =
            std::string_view(now).substr(FirstChars(now, std::size_t(edit->SelStart() + edit->SelLength())).size());
        const int caret = edit->SelStart() + 1;
        edit->SetText(std::string(before) + std::string(typed) + std::string(after));
        edit->SetSelection(caret, 0);
        Fire(edit->OnChange);
    }
    return true;
}

bool SetCheck(CheckBox& box, bool checked) {
    if (!Reachable(box)) return false;
    return box.Checked() == checked || Click(box);
}

// A negative index is refused, so the choice cannot be cleared this way.
bool ChooseItem(ComboBox& combo, int index) {
    if (!Reachable(combo) || index < 0 || index >= int(combo.Items().size())) return false;
    combo.TakeFocus(FocusCause::Mouse);
    combo.SetItemIndex(index);
    Fire(combo.OnChange);  // every choice from the list, also of the item already shown
    return true;
}

// Tests Showing rather than Reachable, so that disabled controls and forms behind a modal one can
// still be hovered.
bool Hover(Control* control) {
    if (control && !control->Showing()) return false;
    App().SetMouseControl(control);
    return true;
}

// The focused control has the first say, then the default button. Clicked is called directly,
// without TakeFocus, unlike in Click.
bool PressEnter(Form& form) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    Control* focused = form.ActiveControl();
    if (focused && focused->TakesEnter() && Reachable(*focused)) return false;  // the control keeps it
    Control* target = (focused && focused->ClickedByEnter()) ? focused : form.DefaultButton();
    if (!target || !Reachable(*target)) return false;
    target->Clicked();
    return true;
}

bool PressEscape(Form& form) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    Button* target = form.CancelButton();
    if (!target || !Reachable(*target)) return false;
    target->Clicked();
    return true;
}

// Upper-cased to match AcceleratorOf. What the key does is left to the control, whose answer is
// returned.
bool PressAccelerator(Form& form, char key) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    if (key >= 'a' && key <= 'z') key = char(key - 'a' + 'A');
    Control* c = FindAccelerated(form, key);
    return c && c->AcceleratorPressed();
}

bool PressTab(Form& form, bool forward) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    form.SelectNext(forward);
    return true;
}

bool PressArrow(Form& form, bool forward) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    Control* focused = form.ActiveControl();
    return focused && Reachable(*focused) && focused->ArrowPressed(forward);
}

// Asks AcceptsClose instead of AcceptsInput, which would refuse while input is held. True means
// that the request was made, not that the form has closed.
bool RequestClose(Form& form) {
    if (!form.Visible() || !App().AcceptsClose(form)) return false;
    form.Close();
    return true;
}

}  // namespace ui::input
