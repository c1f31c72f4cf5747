#include "ui/Application.h"

#include <algorithm>
#include <exception>

namespace ui {

namespace {

// Stands in until a real front-end is installed: shows nothing and has no user, so a
// loop waiting for input ends the application instead of hanging.
class NullFrontEnd final : public FrontEnd {
public:
    void CreatePeer(Control&) override {}
    void DestroyPeer(Control&) override {}
    void PropertyChanged(Control&, Property) override {}
    void ShowForm(Form&, bool) override {}
    void HideForm(Form&) override {}
    void Repaint(Control&, RepaintMode) override {}
    ModalResult MessageBox(const MessageBoxRequest& r) override {
        return r.Buttons == MsgButtons::Ok ? ModalResult::Ok : ModalResult::Cancel;
    }
    bool ProcessOne() override { return false; }
    void WaitForInput() override { App().Terminate(); }
    Size ScreenSize() override { return {1024, 768}; }
    void SetCursor(Cursor) override {}
    FrameExtents Frame(const Form&) override { return {}; }
};

NullFrontEnd nullFrontEnd;

}  // namespace

Application& App() {
    static Application app;
    return app;
}

Application::Application() : frontEnd_(&nullFrontEnd) {}

Application::~Application() {
    // The forms go first, while the list they unregister from still exists.
    while (!owned_.empty()) owned_.pop_back();
}

void Application::SetFrontEnd(FrontEnd* frontEnd) { frontEnd_ = frontEnd ? frontEnd : &nullFrontEnd; }

void Application::SetTitle(std::string_view title) { title_ = title; }

Form* Application::FindForm(std::string_view name) const {
    for (Form* f : forms_)
        if (f->Name() == name) return f;
    return nullptr;
}

void Application::Register(Form* form) { forms_.push_back(form); }

void Application::Unregister(Form* form) {
    std::erase(forms_, form);
    std::erase(modalStack_, form);
    std::erase(released_, form);
    if (mainForm_ == form) mainForm_ = nullptr;
    if (activeForm_ == form) activeForm_ = nullptr;
    for (Form* f : forms_)
        if (f->Owner() == form) f->SetOwner(nullptr);
}

void Application::ControlGoing(Control* control) {
    if (mouseControl_ == control) mouseControl_ = nullptr;
    if (keyboardControl_ == control) keyboardControl_ = nullptr;
}

void Application::SetMouseControl(Control* control) {
    // Only a move to another control takes the hint back from the keyboard.
    if (control == mouseControl_) return;
    mouseControl_ = control;
    keyboardControl_ = nullptr;
}

void Application::FocusedByKeyboard(Control* control) { keyboardControl_ = control; }

void Application::DestroyForm(Form& form) {
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [&](const std::unique_ptr<Form>& f) { return f.get() == &form; });
    if (it == owned_.end()) return;
    std::unique_ptr<Form> going = std::move(*it);
    owned_.erase(it);
}

void Application::Release(Form& form) {
    form.Hide();
    bool owned = std::any_of(owned_.begin(), owned_.end(),
                             [&](const std::unique_ptr<Form>& f) { return f.get() == &form; });
    if (owned && std::find(released_.begin(), released_.end(), &form) == released_.end())
        released_.push_back(&form);
}

void Application::DestroyReleased() {
    while (!released_.empty()) {
        Form* form = released_.back();
        released_.pop_back();
        DestroyForm(*form);
    }
}

void Application::Run() {
    while (!terminated_) HandleMessage();
}

bool Application::DispatchOne() {
    bool dispatched = true;
    try {
        dispatched = frontEnd_->ProcessOne();
    } catch (...) {
        // A front-end without C frames between the loop and the handlers (headless)
        // lets the exception come up to here.
        CarryException(std::current_exception());
    }
    ShowCarriedExceptions();
    return dispatched;
}

void Application::FallIdle() {
    try {
        UpdateHint();  // runs OnHint, a handler like any other
    } catch (...) {
        CarryException(std::current_exception());
    }
    ShowCarriedExceptions();
}

void Application::HandleMessage() {
    if (!DispatchOne()) {
        FallIdle();
        if (!terminated_) {
            frontEnd_->WaitForInput();  // may dispatch callbacks itself
            ShowCarriedExceptions();
        }
    }
    DestroyReleased();
}

void Application::ProcessMessages() {
    frontEnd_->ProcessingMessages();
    while (DispatchOne()) {
    }
    // The pending batch is done: as idle as a busy program gets, so the hint follows
    // the mouse inside waits too.
    FallIdle();
    DestroyReleased();
}

void Application::Terminate() { terminated_ = true; }

ModalResult Application::MessageBox(std::string_view text, std::string_view caption, MsgIcon icon,
                                    MsgButtons buttons, Form* owner) {
    MessageBoxRequest request{std::string(text), std::string(caption), icon, buttons, owner};
    return frontEnd_->MessageBox(request);
}

void Application::ShowException(std::string_view text) {
    MessageBox(text, title_, MsgIcon::Error, MsgButtons::Ok);
}

void Application::CarryException(std::exception_ptr exception) noexcept {
    try {
        carried_.push_back(std::move(exception));
    } catch (...) {
        // No memory even for that: the exception is lost, the program goes on.
    }
}

void Application::ShowCarriedExceptions() {
    while (!carried_.empty()) {
        const std::string reason = ExceptionReason(carried_.front());
        carried_.pop_front();
        if (auto handler = OnException)
            handler(reason);
        else
            ShowException(reason);
    }
}

std::string ExceptionReason(const std::exception_ptr& exception) {
    std::string reason = "unknown exception";
    try {
        if (exception) std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
    }
    for (char& c : reason)
        if (c == '\r' || c == '\n') c = ' ';
    return reason;
}

void Application::UpdateHint() {
    // Whatever is now under the mouse: a control that went out of sight leaves the
    // mouse over the nearest parent still shown.
    Control* c = keyboardControl_ ? keyboardControl_ : mouseControl_;
    while (c && !c->Showing()) c = c->Parent();
    std::string hint;
    for (; c; c = c->Parent()) {
        if (!c->Hint().empty()) {
            hint = c->Hint();
            break;
        }
    }
    if (hint == hint_) return;
    hint_ = std::move(hint);
    if (auto handler = OnHint) handler();
}

Size Application::ScreenSize() const { return frontEnd_->ScreenSize(); }

Rect Application::WorkArea() const { return frontEnd_->WorkArea(); }

void Application::SetCursor(ui::Cursor cursor) {
    cursor_ = cursor;
    frontEnd_->SetCursor(cursor);
}

Form* Application::OwnerFormFor(Form* owner) const {
    if (owner && owner->Visible()) return owner;
    if (activeForm_ && activeForm_->Visible()) return activeForm_;
    return nullptr;
}

Form* Application::FrontForm() const {
    Form* form = ModalForm();
    if (form && form->Visible()) return form;
    if (activeForm_ && activeForm_->Visible()) return activeForm_;
    form = nullptr;
    for (Form* f : forms_)
        if (f->Visible()) form = f;
    return form;
}

bool Application::AcceptsInput(const Form& form) const {
    if (!AcceptsClose(form)) return false;
    if (holds_.empty()) return true;
    // Only a form made modal after the innermost hold began.
    for (std::size_t i = holds_.back(); i < modalStack_.size(); ++i)
        if (modalStack_[i] == &form) return true;
    return false;
}

bool Application::AcceptsClose(const Form& form) const {
    return modalStack_.empty() || modalStack_.back() == &form;
}

void Application::HoldInput() { holds_.push_back(modalStack_.size()); }

void Application::ReleaseInput() {
    if (holds_.empty()) return;
    holds_.pop_back();
    if (holds_.empty()) frontEnd_->InputHoldEnded();
}

void Application::PushModal(Form* form) { modalStack_.push_back(form); }
void Application::PopModal(Form* form) { std::erase(modalStack_, form); }

void Application::Reset() {
    while (!owned_.empty()) owned_.pop_back();
    released_.clear();
    modalStack_.clear();
    holds_.clear();
    mainForm_ = nullptr;
    activeForm_ = nullptr;
    terminated_ = false;
    carried_.clear();
    OnException = nullptr;
    title_.clear();
    hint_.clear();
    OnHint = nullptr;
    showHint_ = true;
    mouseControl_ = nullptr;
    keyboardControl_ = nullptr;
    SetCursor(ui::Cursor::Arrow);
}

}  // namespace ui
