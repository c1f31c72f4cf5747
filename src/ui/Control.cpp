/*
 * Keeps the tree of controls and passes property changes on to the installed front-end. A setter
 * stores the new value first and then goes through Changed, which reaches the front-end only once
 * the control has a peer, so a tree can be built and filled in before any native windows exist.
 * Font, colour, enabled and visible state are worked out by walking up the parent links when asked
 * for. Destruction goes through Teardown, which needs the parent links and the application object
 * still in place.
 */
#include "ui/Control.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/LayoutValue.h"
#include "ui/UserInput.h"

namespace ui {

Control::Control(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

Control::~Control() { Teardown(); }

void Control::Teardown() {
    // A removed child gets here twice, from Remove and again from its destructor; the second call
    // must not destroy the peer again.
    if (tornDown_) return;
    tornDown_ = true;
    // Whoever points at this control forgets it before it goes.
    if (Form* form = OwnerForm()) form->ControlGoing(this);
    App().ControlGoing(this);
    while (!children_.empty()) children_.pop_back();  // last first, each child its own teardown
    // The children are gone by now, so native objects are destroyed innermost first, the reverse
    // of CreatePeers.
    if (hasPeer_) App().Front().DestroyPeer(*this);
    hasPeer_ = false;
}

Form* Control::OwnerForm() const {
    const Control* c = this;
    while (c->parent_) c = c->parent_;
    // Null when the topmost parent is not a form, as in a subtree not yet added to one, so callers
    // have to check.
    return dynamic_cast<Form*>(const_cast<Control*>(c));
}

void Control::Adopt(std::unique_ptr<Control> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    // A child added after the parent got its peer catches up here with its whole subtree. The
    // parent link is already set, so the front-end can follow it.
    if (hasPeer_) children_.back()->CreatePeers();
}

void Control::CreatePeers() {
    App().Front().CreatePeer(*this);
    // Set only after CreatePeer returns: until then Changed, Repaint and Teardown treat the
    // control as having no peer.
    hasPeer_ = true;
    for (auto& child : children_) child->CreatePeers();
}

void Control::Remove(Control& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const std::unique_ptr<Control>& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    // Ownership is taken out of the list before the teardown, so code run by it no longer finds
    // the child among the children. The object itself dies when this function returns.
    std::unique_ptr<Control> going = std::move(*it);
    children_.erase(it);
    going->Teardown();  // while its parent link still leads to the form
}

Control* Control::FindDescendant(std::string_view name) const {
    // A child's whole subtree is searched before its next sibling, so with duplicate names a
    // nested one in an earlier child wins over a later direct child.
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

// The four edge setters use the virtual Bounds and SetBounds, so a class that overrides those is
// covered here too.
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
    VisibleChanged();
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
    // The nearest own font is taken whole; single parts are not mixed between levels.
    for (const Control* c = this; c; c = c->parent_)
        if (c->ownFont_) return *c->ownFont_;
    return systemFont;
}

void Control::SetFont(const Font& font) {
    ownFont_ = font;
    Changed(Property::FontStyle);
}

Color Control::GetColor() const {
    // The control's own colour is kept while the parent's is in use, and comes back when
    // ParentColor is switched off.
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

bool Control::TakeFocus(FocusCause cause) {
    Form* form = OwnerForm();
    if (!form || !Focusable() || !EnabledInTree()) return false;
    // The walk stops below the form, unlike Showing, so that a control on a hidden form can still
    // be recorded.
    for (const Control* c = this; c != form; c = c->parent_)
        if (!c->visible_) return false;
    if (!form->Visible()) {
        form->SetActiveControl(this);  // taken up when the form is shown
        return true;
    }
    form->MoveFocus(this);
    App().SetActiveForm(form);
    if (cause == FocusCause::Keyboard) App().FocusedByKeyboard(this);
    FocusTaken(cause);
    return true;
}

namespace {

// Takes part in the tab order: takes the focus itself or may hold controls that do.
bool InTabOrder(const Control& c) { return c.Focusable() || !c.Children().empty(); }

}  // namespace

std::vector<Control*> Control::ChildrenInTabOrder() const {
    std::vector<Control*> placed, free;
    for (auto& child : children_) {
        if (!InTabOrder(*child)) continue;
        (child->tabOrder_ >= 0 ? placed : free).push_back(child.get());
    }
    // The rest follow the screen: top to bottom, then left to right (layout order on ties).
    std::stable_sort(free.begin(), free.end(), [](const Control* a, const Control* b) {
        const Rect ra = a->Bounds(), rb = b->Bounds();
        return ra.Top != rb.Top ? ra.Top < rb.Top : ra.Left < rb.Left;
    });
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Control* a, const Control* b) { return a->tabOrder_ < b->tabOrder_; });
    std::vector<Control*> order(placed.size() + free.size(), nullptr);
    std::vector<Control*> late;  // places beyond the last: after everything else
    int next = 0;
    for (Control* c : placed) {
        // Example with four children: A and B have order 0, C has 5, D has none. A gets place 0, B
        // moves on to 1, C lies beyond the last place and waits in late. D then fills 2 and C
        // fills 3.
        const int place = std::max(c->tabOrder_, next);
        if (place >= int(order.size())) {
            late.push_back(c);
            continue;
        }
        order[std::size_t(place)] = c;
        next = place + 1;
    }
    auto rest = free.begin();
    auto lateIt = late.begin();
    for (Control*& slot : order) {
        if (slot) continue;
        // The empty slots number exactly the free plus the late controls, so neither iterator runs
        // past its end.
        slot = rest != free.end() ? *rest++ : *lateIt++;
    }
    return order;
}

bool Control::Focused() const {
    Form* form = OwnerForm();
    // The form need not be the active one, so two visible forms can each have a focused control.
    return form && form->Visible() && form->ActiveControl() == this;
}

void Control::Repaint() {
    if (hasPeer_) App().Front().Repaint(*this, RepaintMode::Repaint);
}
void Control::Update() {
    if (hasPeer_) App().Front().Repaint(*this, RepaintMode::Update);
}
void Control::Invalidate() {
    if (hasPeer_) App().Front().Repaint(*this, RepaintMode::Invalidate);
}

void Control::Clicked() {
    if (auto handler = OnClick) handler();  // a copy: the handler may replace itself
}

bool Control::AcceleratorPressed() { return input::Click(*this, FocusCause::Keyboard); }

bool Control::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "Left") return v.ToInt([&](int n) { SetLeft(n); });
    if (name == "Top") return v.ToInt([&](int n) { SetTop(n); });
    if (name == "Width") return v.ToInt([&](int n) { SetWidth(n); });
    if (name == "Height") return v.ToInt([&](int n) { SetHeight(n); });
    if (name == "Caption" || name == "Text") return v.ToText([&](std::string_view t) { SetText(t); });
    if (name == "Hint") return v.ToText([&](std::string_view t) { SetHint(t); });
    if (name == "Enabled") return v.ToBool([&](bool on) { SetEnabled(on); });
    if (name == "Visible") return v.ToBool([&](bool on) { SetVisible(on); });
    if (name == "TabOrder") return v.ToInt([&](int n) { SetTabOrder(n); });
    if (name == "TabStop") return v.ToBool([&](bool on) { SetTabStop(on); });
    if (name == "Color") return v.ToColor([&](Color c) { SetColor(c); });
    if (name == "ParentColor") return v.ToBool([&](bool on) { SetParentColor(on); });
    if (name.substr(0, 5) != "Font.") return false;
    // Font parts start from the font in effect, the parent's unless the control has one.
    Font f = GetFont();
    const std::string_view part = name.substr(5);
    bool ok = false;
    if (part == "Name") {
        ok = v.ToText([&](std::string_view t) { f.Name = t; });
    } else if (part == "Height") {
        // A height of zero or less lands only in the local copy and is refused, leaving the
        // control's font as it was.
        ok = v.ToInt([&](int n) { f.Height = n; }) && f.Height > 0;
    } else if (part == "Color") {
        ok = v.ToColor([&](Color c) { f.TextColor = c; });
    } else if (part == "Charset") {
        ok = v.ToEnum<Charset>({{"Default", Charset::Default}, {"ShiftJis", Charset::ShiftJis}, {"Ansi", Charset::Ansi}},
                               [&](Charset c) { f.CharSet = c; });
    } else if (part == "Style" && v.type == LayoutValue::Type::Set) {
        // The set replaces the style: an empty one turns bold off, and an unknown item returns
        // before anything is applied.
        f.Bold = false;
        for (auto& item : v.items) {
            if (item != "Bold") return false;
            f.Bold = true;
        }
        ok = true;
    }
    // Setting a single part gives the control a complete font of its own. After only "Font.Color",
    // its height no longer follows later changes of the parent's font.
    if (ok) SetFont(f);
    return ok;
}

}  // namespace ui
