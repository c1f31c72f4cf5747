#include "ui/Control.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/Form.h"

namespace ui {

Control::Control(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

Control::~Control() { Teardown(); }

void Control::Teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    // Whoever points at this control forgets it before it goes.
    if (Form* form = OwnerForm()) form->ControlGoing(this);
    App().ControlGoing(this);
    while (!children_.empty()) children_.pop_back();  // last first, each child its own teardown
    if (hasPeer_) App().Front().DestroyPeer(*this);
    hasPeer_ = false;
}

Form* Control::OwnerForm() const {
    const Control* c = this;
    while (c->parent_) c = c->parent_;
    return c->kind_ == Kind::Form ? static_cast<Form*>(const_cast<Control*>(c)) : nullptr;
}

void Control::Adopt(std::unique_ptr<Control> child) {
    child->parent_ = this;
    child->tabOrder_ = int(children_.size());
    children_.push_back(std::move(child));
    if (hasPeer_) children_.back()->CreatePeers();
}

void Control::CreatePeers() {
    App().Front().CreatePeer(*this);
    hasPeer_ = true;
    for (auto& child : children_) child->CreatePeers();
}

void Control::Remove(Control& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const std::unique_ptr<Control>& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    std::unique_ptr<Control> going = std::move(*it);
    children_.erase(it);
    going->Teardown();  // while its parent link still leads to the form
}

Control* Control::FindDescendant(std::string_view name) const {
    for (auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (Control* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

void Control::Changed(Property p) {
    if (hasPeer_) App().Front().PropertyChanged(*this, p);
}

void Control::SetBounds(const Rect& r) {
    if (bounds_ == r) return;
    bounds_ = r;
    Changed(Property::Bounds);
}

void Control::SetLeft(int v) { Rect r = Bounds(); r.Left = v; SetBounds(r); }
void Control::SetTop(int v) { Rect r = Bounds(); r.Top = v; SetBounds(r); }
void Control::SetWidth(int v) { Rect r = Bounds(); r.Width = v; SetBounds(r); }
void Control::SetHeight(int v) { Rect r = Bounds(); r.Height = v; SetBounds(r); }

void Control::SetText(std::string_view text) {
    if (text_ == text) return;
    text_ = text;
    Changed(Property::Caption);
}

void Control::SetHint(std::string_view hint) {
    if (hint_ == hint) return;
    hint_ = hint;
    Changed(Property::Hint);
}

void Control::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Changed(Property::Enabled);
}

void Control::SetVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    if (kind_ == Kind::Form)
        static_cast<Form*>(this)->VisibilityChanged(on);
    else
        Changed(Property::Visible);
}

bool Control::EnabledInTree() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

bool Control::Showing() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

const Font& Control::GetFont() const {
    static const Font systemFont{};
    for (const Control* c = this; c; c = c->parent_)
        if (c->ownFont_) return *c->ownFont_;
    return systemFont;
}

void Control::SetFont(const Font& font) {
    ownFont_ = font;
    Changed(Property::FontStyle);
}

Color Control::GetColor() const {
    if (parentColor_ && parent_) return parent_->GetColor();
    return color_;
}

void Control::SetColor(Color c) {
    color_ = c;
    parentColor_ = false;
    Changed(Property::BackColor);
}

void Control::SetParentColor(bool on) {
    if (parentColor_ == on) return;
    parentColor_ = on;
    Changed(Property::BackColor);
}

bool Control::CanFocus() const { return Focusable() && EnabledInTree() && Showing(); }

bool Control::SetFocus() {
    Form* form = OwnerForm();
    if (!form || !Focusable() || !EnabledInTree()) return false;
    for (const Control* c = this; c != form; c = c->parent_)
        if (!c->visible_) return false;
    if (!form->Visible()) {
        form->SetActiveControl(this);  // taken up when the form is shown
        return true;
    }
    form->MoveFocus(this);
    App().SetActiveForm(form);
    return true;
}

bool Control::Focused() const {
    Form* form = OwnerForm();
    return form && form->Visible() && form->ActiveControl() == this;
}

void Control::Repaint() {
    if (hasPeer_) App().Front().Repaint(*this, RepaintKind::Repaint);
}
void Control::Update() {
    if (hasPeer_) App().Front().Repaint(*this, RepaintKind::Update);
}
void Control::Invalidate() {
    if (hasPeer_) App().Front().Repaint(*this, RepaintKind::Invalidate);
}

}  // namespace ui
