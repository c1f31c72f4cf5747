// The base of every form and control: a plain C++ object holding its properties. A
// front-end (FrontEnd.h) mirrors it as a native window when there is one.
//
// Setters called by the program never fire events (OnClick, OnChange...): events come
// from the user only (UserInput.h). Handlers that must run after a programmatic change
// are called by the program itself.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Types.h"

namespace ui {

class Form;
class ControlVisitor;
struct LayoutValue;

using NotifyEvent = std::function<void()>;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind GetKind() const { return kind_; }
    // Calls the visitor's Visit for this control's class (ControlVisitor.h).
    virtual void Accept(ControlVisitor& visitor) = 0;
    const std::string& Name() const { return name_; }
    Control* Parent() const { return parent_; }
    // The form this control lives on (itself for a form).
    Form* OwnerForm() const;
    // Children in the order they were added (also the drawing order: later is on top).
    const std::vector<std::unique_ptr<Control>>& Children() const { return children_; }

    // Adds a child control of type T (ui::Panel, ui::Button, ...) at the end.
    template <class T>
    T& Add(std::string name) {
        auto child = std::make_unique<T>(std::move(name));
        T& ref = *child;
        Adopt(std::move(child));
        return ref;
    }
    // Destroys a direct child.
    void Remove(Control& child);
    // A control of this name anywhere below this one (depth first), or nullptr.
    Control* FindDescendant(std::string_view name) const;

    // ---- Bounds (relative to the parent's client area; a form: screen, outer size) ----
    virtual Rect Bounds() const { return bounds_; }
    virtual void SetBounds(const Rect& r);
    int Left() const { return Bounds().Left; }
    int Top() const { return Bounds().Top; }
    int Width() const { return Bounds().Width; }
    int Height() const { return Bounds().Height; }
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    // Client area size (a form's excludes its border and title bar).
    virtual Size ClientSize() const { return {bounds_.Width, bounds_.Height}; }

    // ---- Caption or text: one text per control (label caption, edit text, ...) ----
    virtual const std::string& Text() const { return text_; }
    virtual void SetText(std::string_view text);
    const std::string& Caption() const { return Text(); }
    void SetCaption(std::string_view text) { SetText(text); }

    const std::string& Hint() const { return hint_; }
    void SetHint(std::string_view hint);

    // ---- State ----
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Enabled, and every parent enabled too.
    bool EnabledInTree() const;
    // Visible, with every parent visible, on a visible form.
    bool Showing() const;

    // ---- Font and colour ----
    // The effective font: the control's own, else its parent's (as a form designer's
    // "parent font").
    const Font& GetFont() const;
    void SetFont(const Font& font);
    bool ParentFont() const { return !ownFont_.has_value(); }
    Color GetColor() const;
    void SetColor(Color c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool on);

    // ---- Focus and tab order ----
    // Controls that can hold the keyboard focus (buttons, edits, options, lists...).
    virtual bool Focusable() const { return false; }
    // A control the user enters or chooses a value in (not a push button, not read-only
    // text). A form being shown focuses the default button when none of these can take
    // the focus (Form.h).
    virtual bool HoldsInput() const { return false; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on) { tabStop_ = on; }
    // The place among its siblings that the layout or the program gave (0 first), or -1:
    // then the control's place follows the screen (ChildrenInTabOrder).
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order < 0 ? -1 : order; }
    // The children in tab order. Those given a tab order take that place (counted among
    // the children that hold or contain focusable controls; equal or taken places move
    // on to the next free one); the others fill the remaining places top to bottom, then
    // left to right. Controls that neither take the focus nor contain any are left out.
    std::vector<Control*> ChildrenInTabOrder() const;
    // Focusable, enabled in tree and showing.
    bool CanFocus() const;
    // Moves the keyboard focus here, as the program does. On a hidden form this only
    // records the control as the one to focus when the form is shown. Returns false
    // when it cannot take focus.
    bool SetFocus() { return TakeFocus(FocusCause::Program); }
    // The same, for a focus the user moved (UserInput.h) or the form gives on showing.
    bool TakeFocus(FocusCause cause);
    bool Focused() const;

    // ---- Painting: explicit requests are passed to the front-end ----
    void Repaint();     // draw now
    void Update();      // draw the pending invalid parts now
    void Invalidate();  // draw at the next chance

    // ---- Events ----
    NotifyEvent OnClick;
    NotifyEvent OnEnter;  // received the focus
    NotifyEvent OnExit;   // lost the focus

    // ---- What the user's actions do, per kind (ui::input calls these once it has found
    // that a user could act; UserInput.h) ----
    // A click, or a key standing for one (Enter, Escape, Alt+key): fires OnClick.
    virtual void Clicked();
    // Whether an Alt+key accelerator ("&N" in the caption) reaches this control.
    virtual bool HasAccelerator() const { return false; }
    // Its accelerator was pressed: a click by default. False when nothing happened.
    virtual bool AcceleratorPressed();
    // Enter clicks this control while it has the focus (rather than the default button).
    virtual bool ClickedByEnter() const { return false; }
    // Enter stays with this control while it has the focus: neither it nor the default
    // button is clicked (a multi-line box).
    virtual bool TakesEnter() const { return false; }
    // An arrow key while it has the focus (forward: Down or Right). False when the
    // control does nothing with it at the model's level (a front-end's native control
    // may still move its caret or its choice).
    virtual bool ArrowPressed(bool /*forward*/) { return false; }

    // ---- Layouts ----
    // Sets a property read from a layout file (Layout.h). Each class handles its own
    // names and passes the rest to its base class; false when the name is unknown to
    // the control or the value does not fit.
    virtual bool SetLayoutProperty(std::string_view name, const LayoutValue& value);

    // The front-end's native object (window handle, widget); the model never reads it.
    void* NativePeer() const { return peer_; }
    void SetNativePeer(void* peer) { peer_ = peer; }

protected:
    Control(Kind kind, std::string name);
    // Tells the front-end about a change, when this control has a native peer.
    void Changed(Property p);
    // The visible flag changed (a form shows or hides itself instead).
    virtual void VisibleChanged() { Changed(Property::Visible); }
    // The focus came here (or was here already and was set again), for this cause.
    virtual void FocusTaken(FocusCause /*cause*/) {}
    // A control of the same form is being destroyed: drop any reference to it.
    virtual void Forget(const Control& /*going*/) {}
    void Adopt(std::unique_ptr<Control> child);
    // Removes children and the native peer; called from the most derived destructor
    // path so the front-end still sees a complete object.
    void Teardown();
    bool HasPeer() const { return hasPeer_; }
    void CreatePeers();  // this control and its children, parent first

    std::string text_;

private:
    friend class Form;
    Kind kind_;
    std::string name_;
    Control* parent_ = nullptr;
    std::vector<std::unique_ptr<Control>> children_;
    Rect bounds_;
    std::string hint_;
    bool enabled_ = true;
    bool visible_ = true;
    std::optional<Font> ownFont_;
    Color color_ = ColorButtonFace;
    bool parentColor_ = true;
    bool tabStop_ = false;
    int tabOrder_ = -1;
    bool hasPeer_ = false;
    bool tornDown_ = false;
    void* peer_ = nullptr;
};

}  // namespace ui
