// A top-level window. Pages and dialogs derive from Form, build their controls from a
// layout (Layout.h) in their constructor and attach their handlers there; forms are made
// through Application::CreateForm or MakeForm, which run OnCreate once the object is
// complete.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/Control.h"
#include "ui/Controls.h"

namespace ui {

class Form : public Control {
public:
    explicit Form(std::string name);
    ~Form() override;
    void Accept(ControlVisitor& v) final { v.Visit(*this); }
    // The form's own layout properties (ClientWidth, BorderStyle...); a form is shown by
    // the program, so Visible is not one of them.
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;

    // ---- Window ----
    // Bounds(): left and top on the screen, width and height of the outer window.
    Rect Bounds() const override;
    void SetBounds(const Rect& r) override;
    Size ClientSize() const override { return clientSize_; }
    void SetClientSize(int width, int height);
    BorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(BorderStyle s);
    unsigned BorderIcons() const { return borderIcons_; }  // BorderIcon bits
    void SetBorderIcons(unsigned icons);
    FormPosition Position() const { return position_; }
    void SetPosition(FormPosition p) { position_ = p; }
    WindowState GetWindowState() const { return windowState_; }
    void SetWindowState(WindowState s);
    // The form this one stays above while both are up, whatever the user clicks (a busy
    // window above its page): an owned window, or one transient for its owner. Forms
    // shown modally stay above the form they were opened from without it. Cleared when
    // the owner is destroyed.
    Form* Owner() const { return owner_; }
    void SetOwner(Form* owner) { owner_ = owner == this ? nullptr : owner; }
    // Moves the form, as little as it takes, so that it lies inside the area (the work
    // area); a form larger than the area gets the area's left or top edge, so that its
    // title bar and its top left stay in reach.
    void KeepInside(const Rect& area);

    // ---- Showing ----
    // Show/Hide (also SetVisible) fire OnShow/OnHide on a change; OnShow runs before the
    // window appears and before it becomes the active form. A form placed at the
    // screen centre is centred each time it is shown. Once OnShow has run, the focus
    // goes to the control recorded by SetFocus or left focused at the last showing, if
    // it holds input (Control::HoldsInput) and can still take it (an option: its
    // group's tab stop); a button is never given back the focus; else to the first tab stop
    // when a control that holds input (Control::HoldsInput) can take the focus; else to
    // the default button; else to the first tab stop.
    void BringToFront();
    // Shows the form modally: input to other forms is refused, and a nested message
    // loop runs until the modal result is set (a button's modal result, SetModalResult,
    // Close) and the close request is granted. Returns the result; the form is hidden.
    ModalResult ShowModal();
    bool IsModal() const { return modal_; }
    ModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(ModalResult r) { modalResult_ = r; }

    // The close request (close box, Alt+F4, or the program): OnCloseQuery may refuse it;
    // then OnClose chooses what happens (Hide by default; None keeps the form). A modal
    // form only gets its modal result set to Cancel; its loop asks the same questions.
    // Closing the main form terminates the application.
    void Close();

    // ---- Buttons and focus ----
    // The first visible default (or cancel) button on the form, or nullptr.
    Button* DefaultButton() const;
    Button* CancelButton() const;
    // Each button on the form and whether it is drawn as the default one while `focused`
    // has the focus, as a dialog draws them: a focused button is the one Enter presses, so
    // it alone looks like the default; otherwise the buttons marked default do.
    struct DefaultLook {
        Button* button;
        bool isDefault;
    };
    std::vector<DefaultLook> DefaultButtonLooks(const Control* focused) const;
    // The control that has (or, on a hidden form, will get) the keyboard focus.
    Control* ActiveControl() const { return activeControl_; }
    // Focusable controls in tab order: each parent's children in their tab order
    // (Control::ChildrenInTabOrder), a container's controls where the container stands.
    std::vector<Control*> TabOrderList(bool tabStopsOnly) const;
    // Where Tab goes now, in order: the tab stops that can take the focus, a group of
    // options (radio buttons of one parent) once, by its checked option if that one can
    // take the focus, else by its first one that can.
    std::vector<Control*> TabStops() const;
    // Moves the focus to the next (or previous) tab stop, as the keyboard does.
    void SelectNext(bool forward);

    // The deepest showing control at a client point, disabled ones included; later
    // children lie on top of earlier ones.
    Control* ControlAt(int x, int y) const;

    // A control of this name and kind on the form, or nullptr.
    template <class T>
    T* Find(std::string_view name) const {
        return dynamic_cast<T*>(FindDescendant(name));
    }
    // Like Find, but a missing control is a build fault: reported and aborted.
    template <class T>
    T& Get(std::string_view name) const {
        T* c = Find<T>(name);
        if (!c) MissingControl(name);
        return *c;
    }

    // ---- Events ----
    NotifyEvent OnCreate;   // once, after construction (CreateForm / MakeForm)
    NotifyEvent OnShow;     // each time the form becomes visible
    NotifyEvent OnHide;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(CloseAction& action)> OnClose;

    // Runs OnCreate; called once by CreateForm / MakeForm.
    void Created();

private:
    friend class Control;
    friend class Application;
    void VisibleChanged() override;
    void SetActiveControl(Control* c) { activeControl_ = c; }
    void ControlGoing(Control* c);  // a control is being destroyed
    void MoveFocus(Control* to);    // OnExit of the old control, OnEnter of the new one
    bool CloseQuery();
    CloseAction DoClose(CloseAction action);
    void Center();
    void FocusFirst();
    [[noreturn]] void MissingControl(std::string_view name) const;

    Size clientSize_;
    int left_ = 0;
    int top_ = 0;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    unsigned borderIcons_ = IconSystemMenu | IconMinimize | IconMaximize;
    FormPosition position_ = FormPosition::Designed;
    WindowState windowState_ = WindowState::Normal;
    Form* owner_ = nullptr;
    bool modal_ = false;
    ModalResult modalResult_ = ModalResult::None;
    Control* activeControl_ = nullptr;
};

}  // namespace ui
