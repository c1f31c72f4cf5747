// The application object: one per process, reached through App(). It owns the forms
// made with CreateForm, runs the message loop through the installed front-end, shows
// message boxes, and tracks the hint of the control under the mouse.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/Form.h"
#include "ui/FrontEnd.h"
#include "ui/Types.h"

namespace ui {

class Application {
public:
    // ---- Front-end ----
    // Not owned; must outlive the forms. Until one is installed, a front-end that shows
    // nothing and has no input is used.
    void SetFrontEnd(FrontEnd* frontEnd);
    FrontEnd& Front() const { return *frontEnd_; }

    // ---- Title and forms ----
    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view title);
    // The first form made with CreateForm, unless set otherwise.
    Form* MainForm() const { return mainForm_; }
    void SetMainForm(Form* form) { mainForm_ = form; }
    // Makes a form owned by the application (destroyed with it) and runs its OnCreate.
    template <class T, class... Args>
    T& CreateForm(Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *form;
        owned_.push_back(std::move(form));
        if (!mainForm_) mainForm_ = &ref;
        ref.Created();
        return ref;
    }
    // Every form that exists, in creation order.
    const std::vector<Form*>& Forms() const { return forms_; }
    Form* FindForm(std::string_view name) const;
    // Destroys a form made with CreateForm at once; the caller must not touch it again.
    void DestroyForm(Form& form);
    // Destroys it once the current message has been handled (safe from its own
    // handlers); a form the application does not own is only hidden.
    void Release(Form& form);

    // ---- Message loop ----
    // Runs until Terminate. An exception from a handler is shown in the standard error
    // box (or given to OnException) and the loop goes on; one that the loop itself
    // raises (the front-end failing) leaves Run.
    void Run();
    // Processes one message, or, when none is pending, falls idle (hint update) and
    // waits for input. Exceptions of the handlers it ran are shown before it returns.
    void HandleMessage();
    // Processes every pending message once, then works out the hint afresh.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // ---- Message boxes ----
    // Modal; returns the button chosen. The owner (or else the active form) is the box's
    // parent window.
    ModalResult MessageBox(std::string_view text, std::string_view caption, MsgIcon icon,
                           MsgButtons buttons, Form* owner = nullptr);
    // The standard error box: the text with the application title as caption, an error
    // icon and OK.
    void ShowException(std::string_view text);

    // ---- Exceptions from handlers ----
    // A handler ran inside a callback from the toolkit's C code (a signal, a window
    // procedure, a timer), which no exception may unwind through: the callback stops it
    // there and hands it over here. The message loop that dispatched the callback shows
    // it once control is back in it, and goes on. Never throws.
    void CarryException(std::exception_ptr exception) noexcept;
    // Shows the exceptions carried so far, oldest first: OnException when set, else the
    // standard error box.
    void ShowCarriedExceptions();
    // Replaces the error box for exceptions from handlers (e.g. an unattended run that
    // stops with the reason instead). Gets the one-line reason.
    std::function<void(const std::string& reason)> OnException;

    // ---- Hints ----
    // The hint in force: that of the control under the mouse, else of its nearest parent
    // that has one; disabled controls count. Worked out when the application falls idle.
    // The keyboard leads as well: after the focus moves by a key (Tab, an accelerator,
    // an arrow) the hint is that of the focused control, until the mouse goes to
    // another control.
    const std::string& Hint() const { return hint_; }
    // Called whenever Hint() changes.
    NotifyEvent OnHint;
    // Hint pop-ups beside the mouse (hints may still appear elsewhere through OnHint).
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on) { showHint_ = on; }
    // The front-end reports the control under the mouse (nullptr: none of ours).
    void SetMouseControl(Control* control);
    // A control took the focus from the keyboard: its hint is shown.
    void FocusedByKeyboard(Control* control);
    Control* MouseControl() const { return mouseControl_; }
    // Recomputes Hint() and fires OnHint on a change.
    void UpdateHint();

    // ---- Screen and cursor ----
    Size ScreenSize() const;
    // Where windows go (FrontEnd::WorkArea): every form is kept inside it when shown.
    Rect WorkArea() const;
    int ScreenWidth() const { return ScreenSize().Width; }
    int ScreenHeight() const { return ScreenSize().Height; }
    ui::Cursor GetCursor() const { return cursor_; }
    void SetCursor(ui::Cursor cursor);

    // ---- Focus and modality ----
    // The form that last became active (shown or focused), or nullptr.
    Form* ActiveForm() const { return activeForm_; }
    // The innermost modal form, or nullptr.
    Form* ModalForm() const { return modalStack_.empty() ? nullptr : modalStack_.back(); }
    // The form a message box or a modal form is placed over: the owner given, while it is
    // shown, else the active form, while it is shown, else none (the screen).
    Form* OwnerFormFor(Form* owner) const;
    // The form the user expects to see when the program is brought to the front (a second
    // copy was started): the modal form, else the active one, else the last one shown.
    Form* FrontForm() const;
    // False while a modal form other than this one (or a form above it) is up, and,
    // while input is held, for every form but those shown modally since.
    bool AcceptsInput(const Form& form) const;
    // The close box and Alt+F4 stay with a form that is not behind a modal one, also
    // while input is held: a busy program can still be asked to end.
    bool AcceptsClose(const Form& form) const;
    // While the program works with the single thread and processes messages meanwhile
    // (waits, the busy window), a click or key on a form that was already up must not
    // start something else: input is held, as for windows disabled behind a dialog.
    // Forms shown modally during the hold (a prompt, a message) take input as usual.
    // When the outermost hold ends, what the system still holds of the user's input from
    // before that moment is dropped too (FrontEnd::InputHoldEnded).
    void HoldInput();
    void ReleaseInput();
    bool InputHeld() const { return !holds_.empty(); }

    // Destroys every form and returns to the state of a fresh process (title, hint,
    // handlers, cursor, terminate flag). The front-end stays installed.
    void Reset();

private:
    friend class Form;
    friend class Control;
    void Register(Form* form);
    void Unregister(Form* form);
    void ControlGoing(Control* control);
    void SetActiveForm(Form* form) { activeForm_ = form; }
    void PushModal(Form* form);
    void PopModal(Form* form);

    FrontEnd* frontEnd_ = nullptr;
    std::string title_;
    Form* mainForm_ = nullptr;
    Form* activeForm_ = nullptr;
    // The depth of the modal stack when each hold began, innermost last.
    std::vector<std::size_t> holds_;
    std::vector<Form*> forms_;
    std::vector<std::unique_ptr<Form>> owned_;
    std::vector<Form*> modalStack_;
    std::vector<Form*> released_;
    void DestroyReleased();
    // ProcessOne, with what its handlers threw carried and shown; true when a message
    // was dispatched.
    bool DispatchOne();
    // The hint worked out afresh, as the loop does whenever it falls idle.
    void FallIdle();
    std::deque<std::exception_ptr> carried_;
    bool terminated_ = false;
    std::string hint_;
    bool showHint_ = true;
    Control* mouseControl_ = nullptr;
    Control* keyboardControl_ = nullptr;
    ui::Cursor cursor_ = ui::Cursor::Arrow;

public:
    Application();
    ~Application();
};

// The one application object.
Application& App();

// The one-line reason of an exception: its message, line breaks made spaces, or
// "unknown exception" for what is not a std::exception.
std::string ExceptionReason(const std::exception_ptr& exception);

// A form owned by the caller (a dialog made, shown modally and destroyed), with its
// OnCreate run.
template <class T, class... Args>
std::unique_ptr<T> MakeForm(Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    form->Created();
    return form;
}

}  // namespace ui
