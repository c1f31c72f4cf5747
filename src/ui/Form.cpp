/*
 * Runs a top-level window: its bounds, showing and hiding, focus, modal loop and closing. Showing
 * goes through VisibleChanged, which places the window, runs OnShow, has the front-end show it,
 * makes it active and lets FocusFirst choose a control. ShowModal wraps this in a message loop
 * that ends when a modal result is set and the close handlers agree, or when the application
 * terminates. Tab order is collected from the control tree and reduced to stops, one per group of
 * radio buttons, which FocusFirst and SelectNext share. activeControl_ is a plain pointer, so
 * ControlGoing must run before a control is destroyed.
 */
#include "ui/Form.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/Application.h"
#include "ui/LayoutValue.h"

namespace ui {

Form::Form(std::string name) : Control(Kind::Form, std::move(name)) {
    // Set directly, so a form starts hidden without VisibleChanged and its handlers running during
    // construction.
    visible_ = false;
    parentColor_ = false;
    App().Register(this);
    CreatePeers();
}

// The teardown is done here, not left to Control's destructor, because by then virtual calls no
// longer reach Form's overrides.
Form::~Form() {
    Teardown();
    App().Unregister(this);
}

void Form::Created() {
    // The handler is copied before it is called, so it may replace or clear OnCreate while it
    // runs. The other events in this class are called the same way.
    if (auto handler = OnCreate) handler();
}

// The form stores its client size, and the outer size is worked out from the present frame. A
// client area of 400 x 300 with a frame of 3 left, 3 right, 25 top and 3 bottom gives 406 x 328.
Rect Form::Bounds() const {
    FrameExtents f = App().Front().Frame(*this);
    return {left_, top_, clientSize_.Width + f.Left + f.Right, clientSize_.Height + f.Top + f.Bottom};
}

// The reverse of Bounds: the frame is taken off, and a rectangle smaller than the frame gives a
// client size of 0, not a negative one. The comparison is made on the client size, so setting the
// same bounds again reports nothing.
void Form::SetBounds(const Rect& r) {
    FrameExtents f = App().Front().Frame(*this);
    Size client{std::max(0, r.Width - f.Left - f.Right), std::max(0, r.Height - f.Top - f.Bottom)};
    if (left_ == r.Left && top_ == r.Top && clientSize_ == client) return;
    left_ = r.Left;
    top_ = r.Top;
    clientSize_ = client;
    Changed(Property::Bounds);
}

// Bounds is reported because the outer size follows the client size; the top left corner stays
// where it is.
void Form::SetClientSize(int width, int height) {
    Size client{std::max(0, width), std::max(0, height)};
    if (clientSize_ == client) return;
    clientSize_ = client;
    Changed(Property::Bounds);
}

bool Form::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "ClientWidth") return v.ToInt([&](int n) { SetClientSize(n, clientSize_.Height); });
    if (name == "ClientHeight") return v.ToInt([&](int n) { SetClientSize(clientSize_.Width, n); });
    if (name == "BorderStyle")
        return v.ToEnum<BorderStyle>({{"None", BorderStyle::None}, {"Single", BorderStyle::Single},
                                      {"Dialog", BorderStyle::Dialog}, {"Sizeable", BorderStyle::Sizeable}},
                                     [&](BorderStyle s) { SetBorderStyle(s); });
    if (name == "BorderIcons") {
        if (v.type != LayoutValue::Type::Set) return false;
        // The icons are collected aside, so one unknown name refuses the whole set and leaves the
        // present icons alone. An empty set is valid and gives a form without icons.
        unsigned icons = 0;
        for (auto& item : v.items) {
            if (item == "SystemMenu") icons |= IconSystemMenu;
            else if (item == "Minimize") icons |= IconMinimize;
            else if (item == "Maximize") icons |= IconMaximize;
            else return false;
        }
        SetBorderIcons(icons);
        return true;
    }
    if (name == "Position")
        return v.ToEnum<FormPosition>({{"Designed", FormPosition::Designed},
                                       {"ScreenCenter", FormPosition::ScreenCenter}},
                                      [&](FormPosition p) { SetPosition(p); });
    // Refused here so that it does not reach Control: showing a form runs handlers and moves the
    // focus, which is for Show and ShowModal to start, not for a layout.
    if (name == "Visible") return false;
    return Control::SetLayoutProperty(name, v);
}

void Form::SetBorderStyle(BorderStyle s) {
    borderStyle_ = s;
    Changed(Property::Appearance);
}

void Form::SetBorderIcons(unsigned icons) {
    borderIcons_ = icons;
    Changed(Property::Appearance);
}

void Form::SetWindowState(WindowState s) {
    if (windowState_ == s) return;
    windowState_ = s;
    Changed(Property::WindowState);
}

// The form is already visible, so this does not go through VisibleChanged: OnShow does not run
// again and the focused control stays.
void Form::BringToFront() {
    if (!Visible()) return;
    App().Front().ShowForm(*this, modal_);
    App().SetActiveForm(this);
}

// Works with the outer size, frame included. In a work area of 1920 x 1040 at the origin, a 400 x
// 300 window goes to (760, 370).
void Form::Center() {
    const Rect area = App().WorkArea();
    Rect r = Bounds();
    SetBounds({area.Left + (area.Width - r.Width) / 2, area.Top + (area.Height - r.Height) / 2, r.Width, r.Height});
}

namespace {

// The start of a stretch of the given length placed at start, moved into [from, from + room).
int IntoRange(int start, int length, int from, int room) {
    // A window too large for the area is aligned with its start, so the top left stays in reach
    // and the rest sticks out. This also keeps the upper limit of the clamp from falling below the
    // lower one. A start of 900 with length 200 in a room of 1000 from 0 becomes 800.
    if (length >= room) return from;
    return std::clamp(start, from, from + room - length);
}

}  // namespace

void Form::KeepInside(const Rect& area) {
    Rect r = Bounds();
    r.Left = IntoRange(r.Left, r.Width, area.Left, area.Width);
    r.Top = IntoRange(r.Top, r.Height, area.Top, area.Height);
    SetBounds(r);
}

void Form::VisibleChanged() {
    if (Visible()) {
        if (position_ == FormPosition::ScreenCenter) Center();
        // Wherever it was put (a page in the place of the last, a place from the command
        // line, a screen too small for it), a window is never shown out of reach.
        KeepInside(App().WorkArea());
        // OnShow runs before the window appears, so that a form which lays itself out
        // there (or works a while, as a page that asks the base) is first seen as it
        // will stay, never in its layout from before.
        if (auto handler = OnShow) handler();
        if (!Visible()) return;  // hidden again by its own handler
        App().Front().ShowForm(*this, modal_);
        App().SetActiveForm(this);
        FocusFirst();
        return;
    }
    App().Front().HideForm(*this);
    // If the form going away was the active one, the last visible form in the application's list
    // takes over, or none if no other is visible.
    if (App().ActiveForm() == this) {
        Form* next = nullptr;
        for (Form* f : App().Forms())
            if (f != this && f->Visible()) next = f;
        App().SetActiveForm(next);
    }
    if (auto handler = OnHide) handler();
}

namespace {

// The tab stop of the group of options the control is in, or the control itself.
Control* GroupStop(Control* c, const std::vector<Control*>& stops) {
    // The focus may be on an option that is not its group's stop, and a search for it in the stops
    // would then fail; the stop with the same parent stands in for it. A null control is returned
    // as it is.
    auto* option = dynamic_cast<RadioButton*>(c);
    if (!option) return c;
    for (Control* stop : stops)
        if (stop->Parent() == option->Parent() && dynamic_cast<RadioButton*>(stop)) return stop;
    return c;
}

}  // namespace

void Form::FocusFirst() {
    if (!Visible()) return;
    const std::vector<Control*> stops = TabStops();
    Control* target = nullptr;
    // Only a control that holds input gets its focus back: a button left focused (Back,
    // clicked to leave) would otherwise come back as the default, and Enter would repeat
    // the move the user made last time.
    if (activeControl_ && activeControl_->CanFocus() && activeControl_->HoldsInput()) {
        target = GroupStop(activeControl_, stops);
    } else if (std::any_of(stops.begin(), stops.end(), [](Control* c) { return c->HoldsInput(); })) {
        // Some stop holds input, so the form's first stop takes the focus, even if that one is not
        // an input itself.
        target = stops.front();
    } else if (Button* button = DefaultButton(); button && button->CanFocus()) {
        target = button;
    } else if (!stops.empty()) {
        target = stops.front();
    }
    if (!target) return;
    // MoveFocus returns at once when the control is already the active one, so the front-end has
    // to be told here.
    if (target == activeControl_) App().Front().FocusChanged(target);  // the window takes it again
    MoveFocus(target);
    target->FocusTaken(FocusCause::Program);
}

// The new control is stored before the handlers run, so OnExit and OnEnter already see it as
// active, and a handler that asks for the same move again does not loop. Null takes the focus away
// from the form's controls.
void Form::MoveFocus(Control* to) {
    Control* from = activeControl_;
    if (from == to) return;
    activeControl_ = to;
    App().Front().FocusChanged(to);
    if (from)
        if (auto handler = from->OnExit) handler();
    if (to)
        if (auto handler = to->OnEnter) handler();
}

void Form::ControlGoing(Control* c) {
    // Cleared directly, without MoveFocus, so no OnExit runs on a control that is being taken
    // down.
    if (activeControl_ == c) activeControl_ = nullptr;
    // Whoever points at it (a label that would focus it) forgets it.
    std::vector<Control*> stack{this};
    while (!stack.empty()) {
        Control* node = stack.back();
        stack.pop_back();
        node->Forget(*c);
        for (auto& child : node->Children()) stack.push_back(child.get());
    }
}

ModalResult Form::ShowModal() {
    if (modal_ || Visible()) return ModalResult::None;  // a shown form cannot become modal
    modal_ = true;
    // Must be reset before Show: a result left from the last time would close the form at once,
    // while one set by OnShow must count. It is tested before the first message is handled.
    modalResult_ = ModalResult::None;
    App().PushModal(this);
    App().Front().ModalStarted(*this);
    Show();
    for (;;) {
        if (App().Terminated()) {
            // When the application ends, the form is not asked, so a handler that refuses to close
            // cannot keep the loop alive.
            modalResult_ = ModalResult::Cancel;
            break;
        }
        // OnClose runs only if CloseQuery agreed. Any action other than None ends the loop in the
        // same way, so Free or Minimize just hides a modal form.
        if (modalResult_ != ModalResult::None) {
            // The form may still refuse to close; then the loop goes on.
            if (!CloseQuery() || DoClose(CloseAction::Hide) == CloseAction::None)
                modalResult_ = ModalResult::None;
            else
                break;
        }
        App().HandleMessage();
    }
    // Undoes the start in reverse. modal_ stays set to the end, so a call of ShowModal from OnHide
    // returns None instead of starting a second loop.
    Hide();
    App().Front().ModalEnded(*this);
    App().PopModal(this);
    modal_ = false;
    return modalResult_;
}

bool Form::CloseQuery() {
    bool canClose = true;
    if (auto handler = OnCloseQuery) handler(canClose);
    return canClose;
}

CloseAction Form::DoClose(CloseAction action) {
    if (auto handler = OnClose) handler(action);
    return action;
}

void Form::Close() {
    // A modal form just gets its result here. The loop in ShowModal then calls CloseQuery and
    // DoClose; calling them here as well would run the handlers twice.
    if (modal_) {
        modalResult_ = ModalResult::Cancel;
        return;
    }
    if (!CloseQuery()) return;
    CloseAction action = DoClose(CloseAction::Hide);
    if (action == CloseAction::None) return;
    // For the main form any action except None ends the application, whatever the action was.
    if (App().MainForm() == this) {
        App().Terminate();
        return;
    }
    switch (action) {
    case CloseAction::Hide: Hide(); break;
    case CloseAction::Minimize: SetWindowState(WindowState::Minimized); break;
    case CloseAction::Free: App().Release(*this); break;
    case CloseAction::None: break;
    }
}

namespace {

// Visible itself and in all its parents below the form (the form may be hidden).
bool VisibleOnForm(const Control& c) {
    // Stops at the control without a parent, the form, whose own visibility is not read. The
    // default button can thus be found before the form is shown.
    for (const Control* p = &c; p && p->Parent(); p = p->Parent())
        if (!p->Visible()) return false;
    return true;
}

// Searches depth first in child order, so the first match wins if several buttons are marked.
// Whether the button can be used is not tested here; FocusFirst asks CanFocus itself.
Button* FindButton(const Control& root, bool wantDefault) {
    for (auto& child : root.Children()) {
        auto* button = dynamic_cast<Button*>(child.get());
        if (button && VisibleOnForm(*button) && (wantDefault ? button->IsDefault() : button->IsCancel())) return button;
        if (Button* b = FindButton(*child, wantDefault)) return b;
    }
    return nullptr;
}

// A control comes before its children, and the children are visited even if the control itself is
// left out, so fields inside a panel are found.
void CollectTabOrder(const Control& parent, bool tabStopsOnly, std::vector<Control*>& out) {
    for (Control* c : parent.ChildrenInTabOrder()) {
        if (c->Focusable() && (!tabStopsOnly || c->TabStop())) out.push_back(c);
        CollectTabOrder(*c, tabStopsOnly, out);
    }
}

// Goes from the last child to the first, so the later one wins where two overlap. The point is
// made relative to the child on the way down: (15, 25) over a child at (10, 20) becomes (5, 5). If
// no child is hit the parent is returned, so the result is never null.
Control* DeepestAt(Control& parent, int x, int y) {
    auto& kids = parent.Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Control& c = **it;
        if (c.Visible() && c.Bounds().Contains(x, y)) return DeepestAt(c, x - c.Left(), y - c.Top());
    }
    return &parent;
}

}  // namespace

Button* Form::DefaultButton() const { return FindButton(*this, true); }
Button* Form::CancelButton() const { return FindButton(*this, false); }

// While a control that Enter clicks has the focus, it alone looks like the default, since Enter
// presses it and not the marked button. With Ok as default and the focus on Cancel, Cancel gets
// true and Ok false.
std::vector<Form::DefaultLook> Form::DefaultButtonLooks(const Control* focused) const {
    const bool buttonFocused = focused && focused->ClickedByEnter();
    std::vector<DefaultLook> looks;
    std::vector<const Control*> stack{this};
    while (!stack.empty()) {
        const Control* c = stack.back();
        stack.pop_back();
        for (auto& child : c->Children()) stack.push_back(child.get());
        if (auto* button = dynamic_cast<Button*>(const_cast<Control*>(c)))
            looks.push_back({button, buttonFocused ? c == focused : button->IsDefault()});
    }
    return looks;
}

std::vector<Control*> Form::TabOrderList(bool tabStopsOnly) const {
    std::vector<Control*> out;
    CollectTabOrder(*this, tabStopsOnly, out);
    return out;
}

std::vector<Control*> Form::TabStops() const {
    std::vector<Control*> stops;
    std::vector<const Control*> groupsDone;  // parents whose options have their stop
    for (Control* c : TabOrderList(true)) {
        if (!c->CanFocus()) continue;
        auto* option = dynamic_cast<RadioButton*>(c);
        if (!option) {
            stops.push_back(c);
            continue;
        }
        const Control* group = option->Parent();
        // The group already has its stop, placed where its first usable option came in the order.
        // For options A, B and C with B checked, B is listed once, in A's place.
        if (std::find(groupsDone.begin(), groupsDone.end(), group) != groupsDone.end()) continue;
        groupsDone.push_back(group);
        Control* stop = c;  // the first option that can take the focus, unless...
        for (RadioButton* other : option->Group())
            if (other->Checked() && other->TabStop() && other->CanFocus()) stop = other;  // ...one is checked
        stops.push_back(stop);
    }
    return stops;
}

void Form::SelectNext(bool forward) {
    const std::vector<Control*> order = TabStops();
    if (order.empty()) return;
    // Without a focused stop the search ends at the end, and the move starts at the first or last
    // stop. Otherwise it goes round: with 3 stops, forward from 2 gives 0 and back from 0 gives 2.
    auto it = std::find(order.begin(), order.end(), GroupStop(activeControl_, order));
    std::size_t i;
    if (it == order.end())
        i = forward ? 0 : order.size() - 1;
    else if (forward)
        i = (std::size_t(it - order.begin()) + 1) % order.size();
    else
        i = (std::size_t(it - order.begin()) + order.size() - 1) % order.size();
    order[i]->TakeFocus(FocusCause::Keyboard);
}

// The point is relative to the form, and the form itself is the answer when no visible child lies
// there.
Control* Form::ControlAt(int x, int y) const {
    return DeepestAt(const_cast<Form&>(*this), x, y);
}

// Does not return: a missing control is treated as a mistake in the program. The name is printed
// with its length because a string_view need not end in a zero.
void Form::MissingControl(std::string_view name) const {
    std::fprintf(stderr, "form %s has no control %.*s of the kind asked for\n", Name().c_str(),
                 int(name.size()), name.data());
    std::abort();
}

}  // namespace ui
