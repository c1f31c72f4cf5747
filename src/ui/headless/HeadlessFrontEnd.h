// The headless front-end: draws nothing; a program acts as the user.
//
// The program acts either directly (Click(...) from the test's own code, which runs the
// handlers at once), or, while the wizard runs a message loop (Run, ShowModal,
// ProcessMessages), through queued actions and callbacks:
//   - Post(action): runs at the next message the loop processes;
//   - OnModalShown(form): queued when a form is shown modally, so it runs inside the
//     form's modal loop;
//   - OnPump(): at each ProcessMessages (the busy window's updates, waits);
//   - OnIdle(): when a loop waits for input and nothing is queued; returns false when
//     the script has nothing more to do, and the application is then terminated
//     (recorded as a stall) rather than waiting for ever.
// Message boxes are answered by the queue of answers, else by the OnMessageBox callback,
// else as Escape would (OK alone: Ok; with a Cancel button: Cancel; Yes/No: No), and all
// are recorded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Application.h"
#include "ui/FrontEnd.h"
#include "ui/UserInput.h"

namespace ui::headless {

struct MessageBoxRecord {
    std::string Text;
    std::string Caption;
    MsgIcon Icon = MsgIcon::None;
    MsgButtons Buttons = MsgButtons::Ok;
    ModalResult Answer = ModalResult::None;
    std::string Owner;      // owner form's name, empty for none
    bool Scripted = false;  // answered by the queue or the callback
};

struct RepaintRecord {
    std::string Form;       // name of the control's form
    std::string Control;    // the control's name (the form's own name for a form)
    RepaintMode Kind = RepaintMode::Repaint;
};

class HeadlessFrontEnd : public FrontEnd {
public:
    HeadlessFrontEnd();
    // Installs this front-end into App() (and removes it again on destruction).
    void Install();
    ~HeadlessFrontEnd() override;

    // ---- Acting as the user (see UserInput.h) ----
    bool Click(Control& c) { return input::Click(c); }
    bool TypeText(Edit& e, std::string_view text) { return input::TypeText(e, text); }
    bool TypeKeys(Form& f, std::string_view text) { return input::TypeKeys(f, text); }
    bool SetCheck(CheckBox& b, bool on) { return input::SetCheck(b, on); }
    bool ChooseItem(ComboBox& c, int index) { return input::ChooseItem(c, index); }
    bool Hover(Control* c) { return input::Hover(c); }
    bool PressEnter(Form& f) { return input::PressEnter(f); }
    bool PressEscape(Form& f) { return input::PressEscape(f); }
    bool PressAccelerator(Form& f, char key) { return input::PressAccelerator(f, key); }
    bool PressTab(Form& f, bool forward = true) { return input::PressTab(f, forward); }
    bool PressArrow(Form& f, bool forward) { return input::PressArrow(f, forward); }
    bool RequestClose(Form& f) { return input::RequestClose(f); }

    // ---- Script ----
    void Post(std::function<void()> action) { queue_.push_back(std::move(action)); }
    std::function<void(Form&)> OnModalShown;
    std::function<void()> OnPump;
    std::function<bool()> OnIdle;
    // Observers, e.g. for printing what the user would see.
    std::function<void(Form&)> OnFormShown;
    std::function<void(Control&, Property)> OnPropertyChanged;

    // ---- Message boxes ----
    void QueueAnswer(ModalResult answer) { answers_.push_back(answer); }
    std::function<ModalResult(const MessageBoxRecord&)> OnMessageBox;
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }

    // ---- Records ----
    const std::vector<RepaintRecord>& Repaints() const { return repaints_; }
    int ProcessMessagesCount() const { return pumps_; }
    int Stalls() const { return stalls_; }
    // Forgets the records, the queues and the callbacks.
    void ClearScript();

    void SetScreenSize(Size s) { screen_ = s; }
    // The work area: the whole screen unless set (a desktop panel along an edge).
    void SetWorkArea(Rect area) { workArea_ = area; }

    // ---- FrontEnd ----
    void CreatePeer(Control& control) override;
    void DestroyPeer(Control& control) override;
    void PropertyChanged(Control& control, Property property) override;
    void ShowForm(Form& form, bool modal) override;
    void HideForm(Form& form) override;
    void Repaint(Control& control, RepaintMode kind) override;
    ModalResult MessageBox(const MessageBoxRequest& request) override;
    void ProcessingMessages() override;
    bool ProcessOne() override;
    void WaitForInput() override;
    Size ScreenSize() override { return screen_; }
    Rect WorkArea() override { return workArea_.Width > 0 ? workArea_ : Rect{0, 0, screen_.Width, screen_.Height}; }
    void SetCursor(Cursor) override {}
    FrameExtents Frame(const Form& form) override;

private:
    std::deque<std::function<void()>> queue_;
    std::deque<ModalResult> answers_;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<RepaintRecord> repaints_;
    int pumps_ = 0;
    int stalls_ = 0;
    Size screen_{1024, 768};
    Rect workArea_;
    bool installed_ = false;
};

}  // namespace ui::headless
