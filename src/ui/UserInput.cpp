#include "ui/UserInput.h"

#include "ui/Application.h"

namespace ui::input {

namespace {

// What a real user can reach: shown, enabled, and not behind a modal form.
bool Reachable(const Control& c) {
    Form* form = c.OwnerForm();
    return form && c.Showing() && c.EnabledInTree() && App().AcceptsInput(*form);
}

void Fire(const NotifyEvent& event) {
    if (auto handler = event) handler();  // a copy: the handler may replace itself
}

// The effect of a click or of a key that stands for one (Enter, Escape, Alt+key).
void Activate(Control& c) {
    switch (c.GetKind()) {
    case Kind::RadioButton: {
        auto& radio = static_cast<RadioButton&>(c);
        if (radio.Checked()) return;  // clicking the checked option changes nothing
        radio.SetChecked(true);
        break;
    }
    case Kind::CheckBox: {
        auto& box = static_cast<CheckBox&>(c);
        box.SetChecked(!box.Checked());
        break;
    }
    case Kind::Button: {
        auto& button = static_cast<Button&>(c);
        if (button.GetModalResult() != ModalResult::None)
            button.OwnerForm()->SetModalResult(button.GetModalResult());
        break;
    }
    default: break;
    }
    Fire(c.OnClick);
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
        bool hasKey = false;
        switch (c.GetKind()) {
        case Kind::Label: hasKey = static_cast<Label&>(c).ShowAccelChar(); break;
        case Kind::Button:
        case Kind::RadioButton:
        case Kind::CheckBox: hasKey = true; break;
        default: break;
        }
        if (hasKey && AcceleratorOf(c.Text()) == key) return &c;
        if (Control* found = FindAccelerated(c, key)) return found;
    }
    return nullptr;
}

}  // namespace

bool Click(Control& control) {
    if (!Reachable(control)) return false;
    if (control.Focusable()) control.SetFocus();
    Activate(control);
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
    Control* target = (focused && focused->GetKind() == Kind::Button) ? focused : form.DefaultButton();
    if (!target || !Reachable(*target)) return false;
    Activate(*target);
    return true;
}

bool PressEscape(Form& form) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    Button* target = form.CancelButton();
    if (!target || !Reachable(*target)) return false;
    Activate(*target);
    return true;
}

bool PressAccelerator(Form& form, char key) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    if (key >= 'a' && key <= 'z') key = char(key - 'a' + 'A');
    Control* c = FindAccelerated(form, key);
    if (!c) return false;
    if (c->GetKind() == Kind::Label) {
        Control* target = static_cast<Label*>(c)->FocusControl();
        return target && target->SetFocus();
    }
    return Click(*c);
}

bool PressTab(Form& form, bool forward) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    form.SelectNext(forward);
    return true;
}

bool RequestClose(Form& form) {
    if (!form.Visible() || !App().AcceptsInput(form)) return false;
    form.Close();
    return true;
}

}  // namespace ui::input
