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
    if (max <= 0) return text;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == max) return text.substr(0, i);
    }
    return text;
}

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

bool Click(Control& control) {
    if (!Reachable(control)) return false;
    if (control.Focusable()) control.SetFocus();
    control.Clicked();
    return true;
}

bool TypeText(Edit& edit, std::string_view text) {
    if (!Reachable(edit) || edit.ReadOnly()) return false;
    edit.SetFocus();
    std::string_view typed = CutToChars(text, edit.MaxLength());
    if (edit.Text() == typed) return true;
    edit.SetText(typed);
    Fire(edit.OnChange);
    return true;
}

bool SetCheck(CheckBox& box, bool checked) {
    if (!Reachable(box)) return false;
    return box.Checked() == checked || Click(box);
}

bool ChooseItem(ComboBox& combo, int index) {
    if (!Reachable(combo) || index < 0 || index >= int(combo.Items().size())) return false;
    combo.SetFocus();
    combo.SetItemIndex(index);
    Fire(combo.OnChange);  // every choice from the list, also of the item already shown
    return true;
}

bool Hover(Control* control) {
    if (control && !control->Showing()) return false;
    App().SetMouseControl(control);
    return true;
}

bool PressEnter(Form& form) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    Control* focused = form.ActiveControl();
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

bool RequestClose(Form& form) {
    if (!form.Visible() || !App().AcceptsClose(form)) return false;
    form.Close();
    return true;
}

}  // namespace ui::input
