#include "app/PageFrame.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Parent.h"
#include "platform/Platform.h"
#include "state/MessageText.h"
#include "state/WizardState.h"
#include "ui/Layout.h"
#include "ui/UserInput.h"

const char* const DefaultHintText =
    "ヒントを見たい場所にマウスカーソルを重ねてください。ここにヒントが表示されます。";

std::string PrevButtonHint() { return "このボタンをクリックすると、前の画面に戻ります。"; }

std::string CancelButtonHint() {
    return std::string("このボタンをクリックすると、") + AppStrings[AppTitle] + "を中断できます。";
}

namespace {

// An empty hint (mouse over a bare panel) shows the default text after this pause, so
// that moving between two controls with hints does not flicker through it.
constexpr uint32_t EmptyHintPauseMs = 100;

// A page without its layout cannot be shown at all: a build fault, reported and ended
// like a missing control.
ui::Form& BuiltFrom(ui::Form& form, std::string_view layoutName) {
    std::string error;
    if (!ui::BuildForm(form, layoutName, &error)) {
        std::fprintf(stderr, "layout %.*s: %s\n", static_cast<int>(layoutName.size()), layoutName.data(),
                     error.c_str());
        std::abort();
    }
    return form;
}

std::vector<std::function<void()>>& PageSlots() {
    static std::vector<std::function<void()>> slots;
    return slots;
}

int operationDepth = 0;
bool shutdownRequested = false;
int uninterruptibleDepth = 0;

std::string CancelQuestion() {
    const char* title = AppStrings[AppTitle];
    if (WizardState.SetupStage != 0) return FillIn("%sの実行を中断しますか?", {title});
    const char* product = AppStrings[AppProductName];
    return FillIn(
        "設定が完了していません。\n\nここで設定を中断すると、お使いの%sの基本的なセキュリティと動作モードが\n"
        "設定されないため、%sを使ってのインターネット接続が行えない可能性があります。\n\n%sの実行を中断しますか?",
        {product, product, title});
}

}  // namespace

// ---- The page window ---------------------------------------------------------------

WizardPage::WizardPage(std::string name, std::string_view layoutName)
    : ui::Form(std::move(name)),
      pnlHeader(BuiltFrom(*this, layoutName).Get<ui::Panel>("pnlHeader")),
      imgIcon1(Get<ui::Image>("imgIcon1")),
      lblNotice1(Get<ui::Label>("lblNotice1")),
      imgLogo(Get<ui::Image>("imgLogo")),
      pnlPanel(Get<ui::Panel>("pnlPanel")),
      imgImage(Get<ui::Image>("imgImage")),
      lblStep(Get<ui::Label>("lblStep")),
      lblNotice2(Get<ui::Label>("lblNotice2")),
      btnPrev(Find<ui::Button>("btnPrev")),
      btnNext(Get<ui::Button>("btnNext")),
      btnCancel(Find<ui::Button>("btnCancel")),
      bvlHint(Get<ui::Bevel>("bvlHint")),
      lblHintMessage(Get<ui::Label>("lblHintMessage")) {
    if (btnPrev) btnPrev->OnClick = [this] { btnPrevClick(); };
    if (btnCancel) btnCancel->OnClick = [this] { btnCancelClick(); };
    // The close box is off, but Alt+F4 and the system still ask: the page never closes
    // itself, the question decides whether the whole wizard ends.
    OnCloseQuery = [](bool& canClose) {
        canClose = false;
        ConfirmCancel();
    };
}

void WizardPage::InstallHintHandler() {
    ui::App().OnHint = [this] { HintChanged(); };
}

void WizardPage::HintChanged() {
    const std::string& hint = ui::App().Hint();
    if (!hint.empty()) {
        lblHintMessage.SetCaption(ui::LongHint(hint));
        return;
    }
    platform::SleepMs(EmptyHintPauseMs);
    lblHintMessage.SetCaption(DefaultHintText);
}

void WizardPage::btnPrevClick() {
    if (ui::Form* previous = PopPage()) ShowPageInPlace(*this, *previous);
}

void WizardPage::btnCancelClick() { ConfirmCancel(); }

void WizardPage::MoveTo(WizardPage& target) {
    ShowPageInPlace(*this, target);
    PushPage(*this);
}

// ---- Page slots ----------------------------------------------------------------------

void RememberPageSlot(std::function<void()> forget) { PageSlots().push_back(std::move(forget)); }

void ForgetPages() {
    std::vector<std::function<void()>> slots;
    slots.swap(PageSlots());
    for (auto& forget : slots) forget();
}

// ---- Moves and history ---------------------------------------------------------------

void ShowPageInPlace(ui::Form& current, ui::Form& next) {
    next.SetLeft(current.Left());
    next.SetTop(current.Top());
    next.Show();
    current.Hide();
}

void PushPage(ui::Form& page) {
    PageHistoryRecord& history = WizardState.PageHistory;
    if (history.Depth < 0) history.Depth = 0;
    if (history.Depth >= PageHistoryCapacity) {
        // Full: the oldest entry makes room, so Back still leads to the latest pages.
        for (int i = 1; i < PageHistoryCapacity; ++i) history.Pages[i - 1] = history.Pages[i];
        history.Depth = PageHistoryCapacity - 1;
    }
    history.Pages[history.Depth++] = &page;
}

ui::Form* PopPage() {
    PageHistoryRecord& history = WizardState.PageHistory;
    if (history.Depth > PageHistoryCapacity) history.Depth = PageHistoryCapacity;
    if (--history.Depth < 0) history.Depth = 0;
    return history.Pages[history.Depth];
}

// ---- Cancel question and shut-down -------------------------------------------------

void ConfirmCancel() {
    // Already answered Yes during a base operation: the shut-down only waits for it.
    if (shutdownRequested) return;
    if (uninterruptibleDepth > 0) return;
    const ui::ModalResult answer = ui::App().MessageBox(CancelQuestion(), AppStrings[AppTitle],
                                                        ui::MsgIcon::Warning, ui::MsgButtons::YesNo);
    // Only an explicit Yes ends the wizard: Escape or the close box on the question (a
    // Cancel on some systems) leave everything as it was, as No does.
    if (answer != ui::ModalResult::Yes) return;
    if (operationDepth > 0) {
        shutdownRequested = true;
        return;
    }
    CloseHostWindow();
}

void CloseHostWindow() {
    if (frmInstParent) {
        frmInstParent->Close();
        return;
    }
    ui::App().Terminate();
}

void SetGroupEnabled(ui::Control& container, bool enabled) {
    container.SetEnabled(enabled);
    for (auto& child : container.Children()) child->SetEnabled(enabled);
}

// ---- Base operations -----------------------------------------------------------------

BaseOperation::BaseOperation() {
    ++operationDepth;
    // The waits process messages: a click or key meanwhile must not start a second
    // conversation (a probe inside the probe, a page moved under the registration).
    ui::App().HoldInput();
}

BaseOperation::~BaseOperation() {
    ui::App().ReleaseInput();
    if (--operationDepth > 0 || !shutdownRequested) return;
    // The outermost operation has let go of the libraries: now they may be unloaded.
    CloseHostWindow();
}

bool BaseOperation::ShutdownRequested() { return shutdownRequested; }

bool BaseOperation::Active() { return operationDepth > 0; }

void BaseOperation::Reset() {
    operationDepth = 0;
    shutdownRequested = false;
    uninterruptibleDepth = 0;
}

UninterruptibleStretch::UninterruptibleStretch() { ++uninterruptibleDepth; }

UninterruptibleStretch::~UninterruptibleStretch() {
    if (uninterruptibleDepth > 0) --uninterruptibleDepth;
}

bool UninterruptibleStretch::Active() { return uninterruptibleDepth > 0; }

// ---- Acting as the user ----------------------------------------------------------------

bool WizardPage::GoNext() { return ui::input::Click(btnNext); }

bool WizardPage::ChooseOption(ui::RadioButton& option) { return ui::input::Click(option) || option.Checked(); }

bool WizardPage::EnterText(ui::Edit& field, const std::string& text) {
    entryRefusal_.clear();
    if (field.Text() == text) return true;  // nothing to type, nothing cut
    const int limit = field.MaxLength();
    if (limit > 0 && ui::CharCount(text) > static_cast<size_t>(limit)) {
        entryRefusal_ = "longer than the " + std::to_string(limit) + " characters the page takes";
        return false;
    }
    if (platform::SjisToUtf8(platform::Utf8ToSjis(text)) != text) {
        entryRefusal_ = "holds a character the base cannot take";
        return false;
    }
    return ui::input::TypeText(field, text);
}
