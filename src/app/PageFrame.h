// What every wizard page shares: the window and its fixed layout (resources/forms/
// PageFrame.layout and each page's own layout built on it), the hint bar, the forward and
// backward moves with the page history, the cancel question, the close request and the
// group enabling. Each page unit adds only its own texts, controls, checks and target.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"

// The default text of the hint bar.
extern const char* const DefaultHintText;
// Hints that are the same on every page that has the button.
std::string PrevButtonHint();    // "このボタンをクリックすると、前の画面に戻ります。"
std::string CancelButtonHint();  // "このボタンをクリックすると、" + title + "を中断できます。"

class WizardPage : public ui::Form {
public:
    // Builds the page from its layout (which inherits the page frame) and wires the
    // frame's common handlers: Back, Cancel, the close request.
    WizardPage(std::string name, std::string_view layoutName);

    // Frame controls. btnPrev and btnCancel are absent on some pages (nullptr).
    ui::Panel& pnlHeader;
    ui::Image& imgIcon1;
    ui::Label& lblNotice1;
    ui::Image& imgLogo;
    ui::Panel& pnlPanel;
    ui::Image& imgImage;
    ui::Label& lblStep;
    ui::Label& lblNotice2;
    ui::Button* btnPrev;
    ui::Button& btnNext;
    ui::Button* btnCancel;
    ui::Bevel& bvlHint;
    ui::Label& lblHintMessage;

    // For a program acting as the user (the unattended runner, tests).
    // The headline at the top of the page, as the user reads it.
    const ui::Label& HeadlineLabel() const { return lblNotice1; }
    const std::string& Headline() const { return lblNotice1.Caption(); }
    // Clicks the forward button (next, execute, retry or finish, by page); false when
    // the user could not click it (disabled, not showing, behind a dialog).
    bool GoNext();
    // Why the page's last EnterText refused its text; empty when it did not.
    const std::string& EntryRefusal() const { return entryRefusal_; }

protected:
    // Clicks the option; an option already checked counts as chosen, also where the user
    // could not click it (a preselected option in a disabled group).
    static bool ChooseOption(ui::RadioButton& option);
    // Types the text into the field; a field that already holds it needs no typing. A
    // text that a person could not have put there is refused, never cut or changed:
    // longer than the field takes, or with a character the base's texts (Shift-JIS)
    // cannot carry. The reason is kept for EntryRefusal.
    bool EnterText(ui::Edit& field, const std::string& text);
    // Every FormShow calls this first: the page becomes the target of the application's
    // hint-change notification.
    void InstallHintHandler();
    // Back: PopPage, then ShowPageInPlace to the page it returned.
    void btnPrevClick();
    // Cancel: ConfirmCancel.
    void btnCancelClick();
    // Forward: ShowPageInPlace from this page to target, then PushPage with this page.
    void MoveTo(WizardPage& target);

private:
    void HintChanged();

    std::string entryRefusal_;
};

// Records how to empty a page's instance slot, so that a new run (or the end of one)
// never finds a pointer to a page the application has destroyed.
void RememberPageSlot(std::function<void()> forget);
// Empties every remembered slot (the pages themselves belong to the application).
void ForgetPages();

// Creates a page the first time it is needed; later calls return the same instance.
template <class Page>
Page& EnsurePage(Page*& slot) {
    if (!slot) {
        slot = &ui::App().CreateForm<Page>();
        RememberPageSlot([&slot] { slot = nullptr; });
    }
    return *slot;
}

void ShowPageInPlace(ui::Form& current, ui::Form& next);
void PushPage(ui::Form& page);
ui::Form* PopPage();
// The cancel question; a Yes closes the host window (deferred while a base operation
// is under way, see BaseOperation). Any other answer (No, or Escape and the close box of
// the question itself) leaves everything as it was. Not asked at all during an
// UninterruptibleStretch.
void ConfirmCancel();
// Enables or disables the container and each control directly inside it.
void SetGroupEnabled(ui::Control& container, bool enabled);
// Closes the host window, which shuts the program down (libraries unloaded, message
// loop ended). Without a host (tests of single pages) the application is terminated.
void CloseHostWindow();

// Marks a conversation with the base. The busy window and the waits process messages:
// meanwhile the user's input to the forms already up is held (only a prompt or message
// shown during the operation takes it, and the close request, which asks the cancel
// question), so that no second operation can start inside this one. A Yes to the cancel
// question must not unload the libraries under it: the shut-down is recorded and carried
// out when the outermost operation ends.
class BaseOperation {
public:
    BaseOperation();
    ~BaseOperation();
    BaseOperation(const BaseOperation&) = delete;
    BaseOperation& operator=(const BaseOperation&) = delete;
    // True once the user has chosen to end the wizard during the operation: the
    // operation should stop at its next safe point (closing what it opened).
    static bool ShutdownRequested();
    // True while an operation is under way.
    static bool Active();
    // Forgets a pending shut-down and the nesting (a new run).
    static void Reset();
};

// Marks a stretch of a base operation that must not be broken off (the registration
// from its login to the saving of the settings: a base left with a new password but
// without its saved configuration is worse than either). Meanwhile the close request is
// refused without a question, as the greyed-out Cancel button is.
class UninterruptibleStretch {
public:
    UninterruptibleStretch();
    ~UninterruptibleStretch();
    UninterruptibleStretch(const UninterruptibleStretch&) = delete;
    UninterruptibleStretch& operator=(const UninterruptibleStretch&) = delete;
    static bool Active();
};
