#include "ui/Naming.h"

#include "ui/Controls.h"
#include "ui/Form.h"

namespace ui {

namespace {

bool ShowsText(const Label& label) { return !label.DisplayText().empty(); }

// What comes before a control in its form, depth first: the control right before it,
// and the nearest label with a text that is shown.
struct Before {
    bool reached = false;
    Control* previous = nullptr;
    Label* nearestShown = nullptr;
};

void Walk(Control& c, const Control& target, Before& before) {
    if (before.reached) return;
    if (&c == &target) {
        before.reached = true;
        return;
    }
    before.previous = &c;
    if (auto* label = dynamic_cast<Label*>(&c); label && ShowsText(*label) && label->Showing())
        before.nearestShown = label;
    for (auto& child : c.Children()) Walk(*child, target, before);
}

Before WhatComesBefore(Control& control) {
    Before before;
    Form* form = control.OwnerForm();
    if (!form) return before;
    for (auto& child : form->Children()) Walk(*child, control, before);
    return before;
}

Label* RightBefore(const Before& before, const Control& control) {
    auto* label = dynamic_cast<Label*>(before.previous);
    return label && ShowsText(*label) && label->Parent() == control.Parent() ? label : nullptr;
}

Label* TiedLabel(Control& root, const Control& input) {
    if (auto* label = dynamic_cast<Label*>(&root); label && label->FocusControl() == &input) return label;
    for (auto& child : root.Children())
        if (Label* tied = TiedLabel(*child, input)) return tied;
    return nullptr;
}

}  // namespace

bool NamedByLabel(const Control& c) {
    return dynamic_cast<const Edit*>(&c) || dynamic_cast<const Memo*>(&c) || dynamic_cast<const ComboBox*>(&c) ||
           dynamic_cast<const ListBox*>(&c) || dynamic_cast<const ProgressBar*>(&c);
}

Label* LabelRightBefore(Control& control) {
    const Before before = WhatComesBefore(control);
    return before.reached ? RightBefore(before, control) : nullptr;
}

Label* NamingLabel(Control& input) {
    Form* form = input.OwnerForm();
    if (!form) return nullptr;
    if (Label* tied = TiedLabel(*form, input)) return tied;
    const Before before = WhatComesBefore(input);
    if (!before.reached) return nullptr;
    if (Label* label = RightBefore(before, input)) return label;
    return before.nearestShown;
}

}  // namespace ui
