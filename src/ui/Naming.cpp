/*
 * Works out which label speaks for a control and which labels describe a whole window, by
 * searching the tree of controls afresh on every call. NamingLabel looks for a label tied to the
 * input first; failing that, one depth-first pass (WhatComesBefore) collects the candidates and
 * RightBefore judges the closest. ExplainingLabels filters the same tree with IsHeading,
 * IsStatusLine and HasFocusable. Results point at labels in the form's own tree, so they are good
 * only as long as those controls exist.
 */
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

// A parent is recorded before its children, so for the first control in a panel `previous` is the
// panel itself. Once the target is met, `reached` stops the rest of the walk.
void Walk(Control& c, const Control& target, Before& before) {
    if (before.reached) return;
    if (&c == &target) {
        before.reached = true;
        return;
    }
    before.previous = &c;
    // Each match overwrites the last one, which leaves the label closest to the target. `previous`
    // above takes hidden controls too.
    if (auto* label = dynamic_cast<Label*>(&c); label && ShowsText(*label) && label->Showing())
        before.nearestShown = label;
    for (auto& child : c.Children()) Walk(*child, target, before);
}

// `reached` stays false when the control has no form or is not found below it. Callers must test
// it first, as `previous` may then hold merely the last control walked.
Before WhatComesBefore(Control& control) {
    Before before;
    Form* form = control.OwnerForm();
    if (!form) return before;
    for (auto& child : form->Children()) Walk(*child, control, before);
    return before;
}

// The parents are compared because `previous` may be nested: with a panel holding a label, then an
// edit beside the panel, `previous` is the label inside the panel, which is no sibling of the
// edit.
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

// Label and bevel share a parent, so their bounds compare directly, edges included. In a frame at
// 10,10 sized 100 x 20, a label at 12,12 sized 98 x 18 fits exactly (110 and 30); one pixel wider
// and it does not.
bool IsStatusLine(const Label& label) {
    const Control* parent = label.Parent();
    if (!parent) return false;
    const Rect r = label.Bounds();
    for (auto& sibling : parent->Children()) {
        const auto* bevel = dynamic_cast<const Bevel*>(sibling.get());
        if (!bevel || bevel->Shape() != BevelShape::Frame) continue;
        const Rect b = bevel->Bounds();
        if (r.Left >= b.Left && r.Top >= b.Top && r.Left + r.Width <= b.Left + b.Width &&
            r.Top + r.Height <= b.Top + b.Height)
            return true;
    }
    return false;
}

bool IsHeading(const Label& label) { return label.GetFont().Bold && !label.FocusControl(); }

bool HasFocusable(const Control& root) {
    for (auto& child : root.Children())
        if (child->Focusable() || HasFocusable(*child)) return true;
    return false;
}

namespace {

bool Shown(const Control& c) {
    for (const Control* p = &c; p; p = p->Parent())
        if (!p->Visible()) return false;
    return true;
}

// Accepts labels placed on the form or one level down, in a control that sits on the form. A
// status line counts only when `telling` is set.
bool ExplainsWindow(const Label& label, const Form& form, bool telling) {
    if (label.FocusControl() || !Shown(label) || !ShowsText(label)) return false;
    const Control* parent = label.Parent();
    if (!parent || (parent != &form && parent->Parent() != &form)) return false;
    return !IsStatusLine(label) || telling;
}

template <class F>
void EachControl(Control& root, F&& fn) {
    fn(root);
    for (auto& child : root.Children()) EachControl(*child, fn);
}

}  // namespace

// Two passes over the tree put headings first and keep tree order within each group: plain A, bold
// B, plain C come out as B, A, C.
std::vector<Label*> ExplainingLabels(Form& form) {
    const bool telling = !HasFocusable(form);
    std::vector<Label*> out;
    for (bool headings : {true, false})
        EachControl(form, [&](Control& c) {
            auto* label = dynamic_cast<Label*>(&c);
            if (label && IsHeading(*label) == headings && ExplainsWindow(*label, form, telling)) out.push_back(label);
        });
    return out;
}

}  // namespace ui
