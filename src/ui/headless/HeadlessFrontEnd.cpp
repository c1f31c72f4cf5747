/*
 * Plays the part of a display for the ui model: requests to show, repaint or ask are recorded or
 * passed to callbacks, and nothing is drawn. Posted actions wait in one queue, which ProcessOne
 * empties from the front, one action per call. When a loop finds that queue empty, WaitForInput
 * turns to OnIdle and, failing that, terminates the application, so a script must post its next
 * step or answer OnIdle to keep a loop alive.
 */
#include "ui/headless/HeadlessFrontEnd.h"

namespace ui::headless {

namespace {

// The answer of a box nobody scripted: what Escape gives (OK alone closes with OK).
ModalResult EscapeAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return ModalResult::Ok;
    case MsgButtons::YesNo: return ModalResult::No;
    case MsgButtons::AbortRetryIgnore: return ModalResult::Abort;
    default: return ModalResult::Cancel;
    }
}

}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd() = default;

void HeadlessFrontEnd::Install() {
    App().SetFrontEnd(this);
    installed_ = true;
}

HeadlessFrontEnd::~HeadlessFrontEnd() {
    // If another front-end has been installed since, it stays in place.
    if (installed_ && &App().Front() == this) App().SetFrontEnd(nullptr);
}

void HeadlessFrontEnd::ClearScript() {
    queue_.clear();
    answers_.clear();
    boxes_.clear();
    repaints_.clear();
    pumps_ = 0;
    stalls_ = 0;
    OnModalShown = nullptr;
    OnPump = nullptr;
    OnIdle = nullptr;
    OnFormShown = nullptr;
    OnPropertyChanged = nullptr;
    OnMessageBox = nullptr;
}

void HeadlessFrontEnd::CreatePeer(Control&) {}
void HeadlessFrontEnd::DestroyPeer(Control&) {}

void HeadlessFrontEnd::PropertyChanged(Control& control, Property property) {
    // Calls a copy, so the callback may replace or clear OnPropertyChanged while it runs.
    if (auto observer = OnPropertyChanged) observer(control, property);
}

void HeadlessFrontEnd::ShowForm(Form& form, bool modal) {
    if (auto observer = OnFormShown) observer(form);
    // Queued, so that the script acts from inside the form's modal loop.
    if (modal && OnModalShown) Post([this, &form] {
        // OnModalShown is read again when the action runs, so clearing it in between cancels the
        // call. The form is held by reference and must still exist then.
        if (auto script = OnModalShown) script(form);
    });
}

void HeadlessFrontEnd::HideForm(Form&) {}

void HeadlessFrontEnd::Repaint(Control& control, RepaintMode kind) {
    Form* form = control.OwnerForm();
    repaints_.push_back({form ? form->Name() : std::string(), control.Name(), kind});
}

ModalResult HeadlessFrontEnd::MessageBox(const MessageBoxRequest& request) {
    MessageBoxRecord record{request.Text, request.Caption, request.Icon, request.Buttons, ModalResult::None,
                            request.Owner ? request.Owner->Name() : std::string(), false};
    if (!answers_.empty()) {
        record.Answer = answers_.front();
        answers_.pop_front();
        record.Scripted = true;
    } else if (auto script = OnMessageBox) {
        // The callback sees Answer as None, and its own box is not yet in MessageBoxes().
        record.Answer = script(record);
        record.Scripted = true;
    } else {
        record.Answer = EscapeAnswer(request.Buttons);
    }
    boxes_.push_back(record);
    return record.Answer;
}

void HeadlessFrontEnd::ProcessingMessages() {
    ++pumps_;
    if (auto script = OnPump) script();
}

bool HeadlessFrontEnd::ProcessOne() {
    if (queue_.empty()) return false;
    // Taken off the queue before it runs, since the action may post more or enter a nested loop.
    auto action = std::move(queue_.front());
    queue_.pop_front();
    action();
    return true;
}

void HeadlessFrontEnd::WaitForInput() {
    if (!queue_.empty()) return;
    if (auto script = OnIdle)
        if (script()) return;
    // Nobody is left to act: end the program instead of waiting for ever.
    ++stalls_;
    App().Terminate();
}

FrameExtents HeadlessFrontEnd::Frame(const Form& form) {
    // Sizes of a classic desktop theme: 3-pixel fixed border, 19-pixel title bar.
    switch (form.GetBorderStyle()) {
    case BorderStyle::None: return {};
    // The top value adds the title bar to the border: 4 + 19 = 23 here, 3 + 19 = 22 below.
    case BorderStyle::Sizeable: return {4, 23, 4, 4};
    default: return {3, 22, 3, 3};
    }
}

}  // namespace ui::headless
