// Busy window, waiting, the page frame's moves, the cancel question with its deferred
// shut-down, the hint bar, and the start and end pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AppFixture.h"
#include "app/Splash.h"
#include "pages/Start.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "pages/Basesecurity.h"
#include "pages/End.h"
#include "pages/Start.h"
#include "support/TestClock.h"
#include "ui/Application.h"
#include "ui/UserInput.h"

namespace {

// Drives the wizard's windows, with no real display, through the fixture's headless front end,
// which takes queued answers for message boxes, records the boxes shown and counts message pumps.
// Time comes from a test clock that adds up the milliseconds slept, so waits are checked by their
// total. The tests act through simulated clicks, keys and close requests, then read the same
// globals the pages use: WizardState, frmSplash and the page pointers. A test that expects the run
// to end creates an IdleHost first, because the shut-down is seen on the application's main form,
// which ends up minimized.
const std::string Title = AppStrings[AppTitle];
const std::string LongQuestion =
    "設定が完了していません。\n\nここで設定を中断すると、お使いのVARNOXの基本的なセキュリティと動作モードが\n"
    "設定されないため、VARNOXを使ってのインターネット接続が行えない可能性があります。\n\n"
    "VARNOXベース基本設定ウィザードの実行を中断しますか?";
// The same sentence closes LongQuestion, so the two texts are told apart only by comparing them
// whole, not by searching for this one.
const std::string ShortQuestion = "VARNOXベース基本設定ウィザードの実行を中断しますか?";

// A host window without its start-up: closing it runs the real shut-down.
struct IdleHost {
    // A writable array, because argv holds char* and a string literal does not convert to that in
    // C++. It and argv must stay declared before host: members are initialized in declaration
    // order, and the host's constructor is handed argv.
    char arg0[16] = "vxsyswiz";
    char* argv[2] = {arg0, nullptr};
    TfrmInstParent host{1, argv, &StartPage};
    // The application is given a pointer to a member of this object, so an IdleHost has to stay in
    // scope until the shut-down under test has run.
    IdleHost() { ui::App().SetMainForm(&host); }
};

using BusyWindowTest = AppFixture;

TEST_F(BusyWindowTest, ShowsNoticeWithWaitRequestAndKeepsTheFirstNotice) {
    ShowBusy("ウィザードを起動しています。");
    ASSERT_NE(frmSplash, nullptr);
    EXPECT_EQ(frmSplash->Caption(), Title);
    EXPECT_EQ(frmSplash->lblNotice.Caption(), "ウィザードを起動しています。\n少しお待ちください。");
    EXPECT_EQ(ui::App().GetCursor(), ui::Cursor::Hourglass);

    // A second call while the window is up must not replace its notice; only the status label, set
    // through SetBusyStatus, may change until HideBusy.
    ShowBusy("別の通知");
    SetBusyStatus("初期化");
    EXPECT_EQ(frmSplash->lblNotice.Caption(), "ウィザードを起動しています。\n少しお待ちください。");
    EXPECT_EQ(frmSplash->lblStat.Caption(), "初期化");

    HideBusy();
    EXPECT_EQ(frmSplash, nullptr);
    EXPECT_EQ(ui::App().GetCursor(), ui::Cursor::Arrow);
    // Counted after HideBusy, so the equality below shows that a status update without a busy
    // window returns without pumping messages, rather than touching the null frmSplash.
    const int pumps = front.ProcessMessagesCount();
    SetBusyStatus("no window");
    EXPECT_EQ(front.ProcessMessagesCount(), pumps);
}

// The busy window stays above the page that asks the base, whatever the user clicks
// meanwhile; at start-up, before any page, it belongs to none.
TEST_F(BusyWindowTest, BelongsToThePageThatShowsIt) {
    ShowBusy("ウィザードを起動しています。");
    ASSERT_NE(frmSplash, nullptr);
    EXPECT_EQ(frmSplash->Owner(), nullptr);
    HideBusy();

    TfrmStart& start = EnsurePage(frmStart);
    start.Show();
    ShowBusy("VARNOXにアクセスしています。");
    ASSERT_NE(frmSplash, nullptr);
    EXPECT_EQ(frmSplash->Owner(), &start);
    HideBusy();
}

TEST_F(BusyWindowTest, WaitPumpingWaitsItsFullTimeAcrossTheTickWrap) {
    // From 1000 the tick counter never wraps during the wait; from the others it wraps after 5001,
    // 4 and 1 ms. A deadline kept as start plus 15000 would fail there: 0xFFFFFFFF + 15000 wraps
    // to 14999, already below the start, and a plain "now < deadline" loop would end at once. The
    // unsigned difference between now and start stays right across the wrap.
    const uint32_t starts[] = {1000u, 0xFFFFFFFFu - 5000u, 0xFFFFFFFFu - 3u, 0xFFFFFFFFu};
    for (uint32_t start : starts) {
        // The bounds below apply to one start at a time, so they count on the slept total
        // beginning again with each installed clock.
        support::testclock::InstallManual(start);
        WaitPumping(15000);
        EXPECT_GE(support::testclock::SleptMs(), 15000u) << start;
        // The 20 ms above the requested time leave room for a last sleep slice that runs past the
        // end.
        EXPECT_LE(support::testclock::SleptMs(), 15020u) << start;
    }
    // A wait of zero has to return without a single sleep or pump, so no user event can slip in
    // through it.
    const int pumps = front.ProcessMessagesCount();
    support::testclock::ResetSleptMs();
    WaitPumping(0);
    EXPECT_EQ(support::testclock::SleptMs(), 0u);
    EXPECT_EQ(front.ProcessMessagesCount(), pumps);
}

using PageFrameTest = AppFixture;

TEST_F(PageFrameTest, ForwardAndBackMoveInPlaceAndKeepTheInstances) {
    WizardState.NoDeviceMode = 1;  // the security page probes nothing
    TfrmStart& start = EnsurePage(frmStart);
    // A position set by hand, so that finding the security page at 120, 80 shows it was carried
    // over from the page being left.
    start.SetLeft(120);
    start.SetTop(80);
    start.Show();
    ui::input::Click(start.btnNext);
    ASSERT_NE(frmBaseSecurity, nullptr);
    // Kept to compare with the global after the second move forward: the page has to be the same
    // object, which is also why the password typed into it is still there.
    TfrmBaseSecurity* security = frmBaseSecurity;
    EXPECT_TRUE(security->Visible());
    EXPECT_FALSE(start.Visible());
    EXPECT_EQ(security->Left(), 120);
    EXPECT_EQ(security->Top(), 80);
    // Moving forward pushes the page being left, so one move gives depth 1; the back button pops
    // it and brings the depth to 0.
    EXPECT_EQ(WizardState.PageHistory.Depth, 1);

    ui::input::TypeText(security->txtPW, "abc123");
    ui::input::Click(*security->btnPrev);
    EXPECT_TRUE(start.Visible());
    EXPECT_EQ(WizardState.PageHistory.Depth, 0);
    EXPECT_EQ(PopPage(), &start);  // never below the first entry

    ui::input::Click(start.btnNext);
    EXPECT_EQ(frmBaseSecurity, security);
    EXPECT_EQ(security->txtPW.Text(), "abc123");
}

TEST_F(PageFrameTest, HistoryStaysInsideItsTable) {
    ui::Form& page = EnsurePage(frmStart);
    // The five pushes beyond the capacity must leave Depth at its limit instead of writing past
    // the table. The five extra pops then run at depth 0 and still return the first entry. The
    // same page is pushed throughout, so the test does not tell which pushes are dropped.
    for (int i = 0; i < PageHistoryCapacity + 5; ++i) PushPage(page);
    EXPECT_EQ(WizardState.PageHistory.Depth, PageHistoryCapacity);
    for (int i = 0; i < PageHistoryCapacity + 5; ++i) EXPECT_EQ(PopPage(), &page);
    EXPECT_EQ(WizardState.PageHistory.Depth, 0);
}

TEST_F(PageFrameTest, GroupEnablingReachesDirectChildrenOnly) {
    auto& form = ui::App().CreateForm<ui::Form>("frmGroup");
    auto& group = form.Add<ui::Panel>("pnlGroup");
    auto& direct = group.Add<ui::Button>("btnDirect");
    auto& inner = group.Add<ui::Panel>("pnlInner");
    auto& nested = inner.Add<ui::Button>("btnNested");
    // The panel, its button and its inner panel are switched off, but btnNested, two levels down,
    // keeps its own flag. Enabled() therefore reports a control's own setting, not whether a
    // parent is disabled.
    SetGroupEnabled(group, false);
    EXPECT_FALSE(group.Enabled());
    EXPECT_FALSE(direct.Enabled());
    EXPECT_FALSE(inner.Enabled());
    EXPECT_TRUE(nested.Enabled());
}

TEST_F(PageFrameTest, HintBarShowsTheLongPartOrAfterAPauseTheDefault) {
    TfrmStart& start = EnsurePage(frmStart);
    start.Show();
    // The hint is split at the first bar only: the part before it is the short hint, and
    // everything after it, the second bar included, goes to the hint bar.
    start.btnNext.SetHint("短い|長いヒント|続き");
    ui::input::Hover(&start.btnNext);
    ui::App().UpdateHint();
    EXPECT_EQ(start.lblHintMessage.Caption(), "長いヒント|続き");

    ui::input::Hover(start.btnCancel);
    ui::App().UpdateHint();
    EXPECT_EQ(start.lblHintMessage.Caption(), "このボタンをクリックすると、" + Title + "を中断できます。");

    // Cleared right before the hover, so the 100 ms measured below belong to this one update: the
    // pause before the bar falls back to the default text.
    support::testclock::ResetSleptMs();
    ui::input::Hover(&start.pnlPanel);
    ui::App().UpdateHint();
    EXPECT_EQ(start.lblHintMessage.Caption(), DefaultHintText);
    EXPECT_EQ(support::testclock::SleptMs(), 100u);
}

using CancelQuestionTest = AppFixture;

TEST_F(CancelQuestionTest, TextFollowsTheSetupStage) {
    // Among these stages only 0 brings the long question; 3 and 65535 both bring the short one.
    const std::pair<int32_t, std::string> cases[] = {{0, LongQuestion}, {65535, ShortQuestion}, {3, ShortQuestion}};
    for (const auto& [stage, text] : cases) {
        WizardState.SetupStage = stage;
        // Answering No lets the loop go on to the next stage without starting a shut-down, so this
        // test needs no IdleHost.
        front.QueueAnswer(ui::ModalResult::No);
        ConfirmCancel();
        ASSERT_FALSE(front.MessageBoxes().empty());
        // The record keeps growing over the loop, so the question of this round is the last entry.
        const auto& box = front.MessageBoxes().back();
        EXPECT_EQ(box.Text, text) << stage;
        EXPECT_EQ(box.Caption, Title);
        EXPECT_EQ(box.Icon, ui::MsgIcon::Warning);
        EXPECT_EQ(box.Buttons, ui::MsgButtons::YesNo);
    }
}

TEST_F(CancelQuestionTest, OnlyYesShutsDownAnyOtherAnswerLeavesPageAndHistoryAlone) {
    IdleHost host;
    TfrmStart& start = EnsurePage(frmStart);
    start.Show();
    // Puts one entry in the history, so that an answer which wrongly popped or pushed a page would
    // change the depth from 1.
    PushPage(start);
    // No, and what Escape or the question's own close box return on some systems.
    const ui::ModalResult notYes[] = {ui::ModalResult::No, ui::ModalResult::Cancel, ui::ModalResult::None};
    // Three answers, each given once to the cancel button and once to the close request, make the
    // six boxes counted below. One answer is queued per question.
    for (ui::ModalResult answer : notYes) {
        front.QueueAnswer(answer);
        ui::input::Click(*start.btnCancel);
        front.QueueAnswer(answer);
        ui::input::RequestClose(start);  // the close request asks the same question
    }
    EXPECT_EQ(front.MessageBoxes().size(), 6u);
    EXPECT_TRUE(start.Visible());
    EXPECT_EQ(WizardState.PageHistory.Depth, 1);
    EXPECT_FALSE(ui::App().Terminated());

    front.QueueAnswer(ui::ModalResult::Yes);
    ui::input::PressEscape(start);
    EXPECT_TRUE(ui::App().Terminated());
    EXPECT_EQ(host.host.GetWindowState(), ui::WindowState::Minimized);
    // The page itself was never closed (it is still the application's), only hidden with
    // every window as the wizard ends, before the libraries are given their pause.
    EXPECT_FALSE(start.Visible());
    EXPECT_NE(std::find(ui::App().Forms().begin(), ui::App().Forms().end(), &start), ui::App().Forms().end());
}

TEST_F(CancelQuestionTest, YesDuringABaseOperationWaitsUntilTheOutermostEnds) {
    IdleHost host;
    {
        // Operations nest. With a Yes pending, the end of the inner one must not shut down, since
        // the outer still runs; the outer's destructor, at its closing brace, is what ends the
        // wizard.
        BaseOperation outer;
        ShowBusy("VARNOXにアクセスしています。");
        ASSERT_NE(frmSplash, nullptr);
        {
            BaseOperation inner;
            // The user closes the busy window during a wait and answers Yes.
            bool asked = false;
            // Runs at the pumps inside WaitPumping. The flag is set before the close request, so
            // that a pump during the question, or later in the wait, does not ask again and use up
            // another answer.
            front.OnPump = [&] {
                if (asked || !frmSplash) return;
                asked = true;
                front.QueueAnswer(ui::ModalResult::Yes);
                ui::input::RequestClose(*frmSplash);
            };
            WaitPumping(1000);
            // The handler holds a reference to asked, which dies with this block, so it must be
            // taken off before later calls pump messages again.
            front.OnPump = nullptr;
            EXPECT_TRUE(asked);
            EXPECT_TRUE(BaseOperation::ShutdownRequested());
            EXPECT_NE(frmSplash, nullptr);  // the busy window stays
        }
        EXPECT_FALSE(ui::App().Terminated());
        EXPECT_EQ(host.host.GetWindowState(), ui::WindowState::Normal);
        // No answer is queued for this call: with the shut-down already requested it must return
        // without a box, and the count stays at 1.
        ConfirmCancel();  // asked once only
        EXPECT_EQ(front.MessageBoxes().size(), 1u);
        HideBusy();
    }
    EXPECT_TRUE(ui::App().Terminated());
    EXPECT_EQ(host.host.GetWindowState(), ui::WindowState::Minimized);
}

using StartEndPageTest = AppFixture;

TEST_F(StartEndPageTest, StartPageTexts) {
    TfrmStart& start = EnsurePage(frmStart);
    EXPECT_EQ(start.Caption(), Title);
    EXPECT_EQ(start.lblNotice1.Caption(), Title + "を開始します");
    EXPECT_EQ(start.lblStep.Caption(), "基本設定\nSTEP 1/7");
    EXPECT_EQ(start.btnNext.Hint(), "このボタンをクリックすると、「VARNOXのセキュリティ設定」画面に進みます。");
    EXPECT_EQ(start.btnPrev, nullptr);
    const std::string& notice = start.lblNotice2.Caption();
    // Position 0 means the notice begins with this sentence. The next two checks only need their
    // fragments to occur somewhere, line breaks and full-width indents included.
    EXPECT_EQ(notice.find("これから、お使いのVARNOXベースの基本設定を開始します。"), 0u);
    EXPECT_NE(notice.find("\n\n　・VARNOXのセキュリティ設定\n　　(設定済みの場合はスキップします)\n"), std::string::npos);
    EXPECT_NE(notice.find("　・VARNOX内蔵ADSLモデムの設定\n　　(ADSLモデム内蔵モデルの場合のみ)\n\nなお、"),
              std::string::npos);
}

TEST_F(StartEndPageTest, EndPageAddsTheInstallParagraphOnlyAfterInstallationAndNeverTwice) {
    const std::string first =
        "VARNOXの基本設定が終了しました。\n\n[設定終了(X)]ボタンをクリックすると、ポルカのメニュー画面に戻ります。\n";
    const std::string second =
        "ポルカのメニュー画面に戻ったら、引き続き\n\n　[インターネット接続先の登録]\n\nを行ってください。";
    TfrmEnd& end = EnsurePage(frmEnd);
    EXPECT_EQ(end.Caption(), "ベース基本設定ウィザード終了");
    EXPECT_EQ(end.btnNext.Caption(), "設定終了(&X)");
    EXPECT_EQ(end.btnCancel, nullptr);
    EXPECT_EQ(end.btnNext.Hint(), "このボタンをクリックすると、" + Title + "の実行を終了します。");

    WizardState.AfterInstall = 1;
    // Shown twice on purpose: a page that appended the install paragraph at each showing would
    // hold it twice. The third showing, with the flag cleared, proves the text is built anew,
    // because the paragraph has to disappear again.
    end.Show();
    end.Hide();
    end.Show();
    EXPECT_EQ(end.lblNotice1.Caption(), "設定が終了しました");
    EXPECT_EQ(end.lblNotice2.Caption(), first + second);
    end.Hide();
    WizardState.AfterInstall = 0;
    end.Show();
    EXPECT_EQ(end.lblNotice2.Caption(), first);
}

// Stand in for two entries of the status library. The entries are plain function pointers that
// carry no object, so the functions are static and leave what they saw in static fields, which
// keep their values from one test to the next. SetAppInfo does not record its index; it only
// returns 1 for index 3 and 0 for others.
struct StatusCalls {
    static inline int progressCalls = 0, appInfoCalls = 0, progressValue = -1, appInfoValue = -1, index = -1;
    static int DEVLIB_CALL SetProgress(int i, int value) {
        ++progressCalls;
        index = i;
        progressValue = value;
        return 1;
    }
    static int DEVLIB_CALL SetAppInfo(int i, int value) {
        ++appInfoCalls;
        appInfoValue = value;
        return i == 3;
    }
};

TEST_F(StartEndPageTest, FinishButtonReportsToTheStatusLibraryOnceAndEndsTheProgram) {
    IdleHost host;
    LinkTransport().StatusEntriesForTesting().VxtSetProgress = StatusCalls::SetProgress;
    LinkTransport().StatusEntriesForTesting().VxtSetAppInfo = StatusCalls::SetAppInfo;
    WizardState.LineType = 2;
    TfrmEnd& end = EnsurePage(frmEnd);
    end.Show();
    // Three ways to finish in a row, two clicks and Enter, against one expected call per entry:
    // once the run is ending, further input must not report again.
    ui::input::Click(end.btnNext);
    ui::input::Click(end.btnNext);
    ui::input::PressEnter(end);
    // Puts the unbound entries back, so that later code using the shared transport does not call
    // into these counters.
    LinkTransport().StatusEntriesForTesting() = UnboundStatusEntries();
    EXPECT_EQ(StatusCalls::progressCalls, 1);
    EXPECT_EQ(StatusCalls::index, 3);
    EXPECT_EQ(StatusCalls::progressValue, 0xFFFF);
    EXPECT_EQ(StatusCalls::appInfoCalls, 1);
    // The app info value is the line type set above, passed on unchanged.
    EXPECT_EQ(StatusCalls::appInfoValue, 2);
    EXPECT_GE(support::testclock::SleptMs(), 500u);
    EXPECT_TRUE(ui::App().Terminated());
    EXPECT_TRUE(front.MessageBoxes().empty());
}

// The end page is reached only once the base has saved: closing its window finishes the
// run as the button does, with no question in between.
TEST_F(StartEndPageTest, ClosingTheEndPageFinishesAsTheButtonDoes) {
    IdleHost host;
    LinkTransport().StatusEntriesForTesting().VxtSetProgress = StatusCalls::SetProgress;
    LinkTransport().StatusEntriesForTesting().VxtSetAppInfo = StatusCalls::SetAppInfo;
    // The counters are static and may still hold calls from another test in the same process, so
    // they start from zero here.
    StatusCalls::progressCalls = StatusCalls::appInfoCalls = 0;
    // Differs from the 2 used in the button test, so an app info value left over from there could
    // not pass for this one.
    WizardState.LineType = 1;
    WizardState.SetupStage = 0;  // a first run: the long question, were it asked
    TfrmEnd& end = EnsurePage(frmEnd);
    end.Show();
    // The second request arrives when the run is already ending; it must neither report again nor
    // bring up the cancel question.
    ui::input::RequestClose(end);
    ui::input::RequestClose(end);
    LinkTransport().StatusEntriesForTesting() = UnboundStatusEntries();
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(front.MessageBoxes().size());
    EXPECT_EQ(StatusCalls::progressCalls, 1);
    EXPECT_EQ(StatusCalls::progressValue, 0xFFFF);
    EXPECT_EQ(StatusCalls::appInfoCalls, 1);
    EXPECT_EQ(StatusCalls::appInfoValue, 1);
    EXPECT_TRUE(ui::App().Terminated());
    EXPECT_EQ(host.host.GetWindowState(), ui::WindowState::Minimized);
}

}  // namespace
