// The confirmation page on its own: the summary in its layouts, the way back from the
// progress layout, and the execute button without a base.
#include <optional>
#include <string>
#include <vector>

#include "WizardFixture.h"
#include "pages/End.h"
#include "pages/Login.h"
#include "pages/Setting.h"
#include "platform/Platform.h"
#include "ui/UserInput.h"

namespace {

// Each test fills WizardState first and then shows the page, because the summary text is made from
// that state when the page is shown.
class ConfirmationPage : public WizardFixture {
protected:
    // Set WizardState before calling this. To see changed values, the tests hide the page and show
    // it again.
    TfrmSetting& Open() {
        TfrmSetting& page = EnsurePage(frmSetting);
        page.Show();
        return page;
    }
    // The confirmation layout with every button usable.
    static void ExpectConfirmLayout(const TfrmSetting& page) {
        EXPECT_TRUE(page.pnlConfirm.Visible());
        EXPECT_TRUE(page.lblNotice2.Visible());
        EXPECT_FALSE(page.pnlSetting.Visible());
        EXPECT_EQ(page.lblNotice1.Caption(), "設定内容をVARNOXとシステムに登録します");
        // These two buttons are pointers, so they are checked before they are used below. A failed
        // ASSERT leaves only this helper: the calling test goes on with its next line.
        ASSERT_NE(page.btnPrev, nullptr);
        ASSERT_NE(page.btnCancel, nullptr);
        EXPECT_TRUE(page.btnPrev->Enabled());
        EXPECT_TRUE(page.btnNext.Enabled());
        EXPECT_TRUE(page.btnCancel->Enabled());
    }
};

struct SummaryCase {
    const char* what;
    // In the cases below, 1 goes with a summary without the security block and 0 with one that has
    // it.
    int32_t securityState;
    int32_t useInternalModem;
    int32_t mode;
    int32_t dialup;
    // 0 is expected to read [LLC] in the summary, 1 to read [VC].
    int32_t encapsulation;
    const char* password;
    // The whole summary in UTF-8, line by line and in order. The long summaries end with an empty
    // line, which is compared too.
    std::vector<std::string> lines;
};

TEST_F(ConfirmationPage, SummaryShowsTheBlocksThatWillBeRegistered) {
    const SummaryCase cases[] = {
        {"password set, no modem: the mode block alone", 1, 0, ModeLocalRouter, 0, 0, "Secret99",
         {"◆動作モード              [ローカルルータモード]", "◆ダイヤルアップ接続      [併用しない]"}},
        {"new base, internal modem with LLC: all three blocks", 0, 1, ModePppoe, 1, 0, "Secret99",
         {"◆動作モード              [PPPoEモード]", "◆ダイヤルアップ接続      [併用する]",
          "◆内蔵ADSLモデム設定", "設定名                    [ｅアクセス 東日本]",
          "カプセル化方式            [LLC]", "VCI値                     [32]", "VPI値                     [0]",
          "◆セキュリティ設定", "管理者パスワード          [********]",
          "装置名                    [Office-1]", ""}},
        {"VC multiplexing, empty password", 0, 1, ModePppoa, 0, 1, "",
         {"◆動作モード              [PPPoAモード]", "◆ダイヤルアップ接続      [併用しない]",
          "◆内蔵ADSLモデム設定", "設定名                    [ｅアクセス 東日本]",
          "カプセル化方式            [VC]", "VCI値                     [32]", "VPI値                     [0]",
          "◆セキュリティ設定", "管理者パスワード          []", "装置名                    [Office-1]",
          ""}},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every value the summary depends on is set anew in each round, since WizardState keeps
        // what the round before left in it.
        WizardState.SecurityState = c.securityState;
        WizardState.UseInternalModem = c.useInternalModem;
        WizardState.SelectedMode = c.mode;
        WizardState.UseDialup = c.dialup;
        WizardState.AtmSetting.Encapsulation = c.encapsulation;
        WizardState.AtmSetting.Vci = 32;
        WizardState.AtmSetting.Vpi = 0;
        // The state holds the name in Shift-JIS while the expected lines are UTF-8, so this also
        // covers the page's conversion for display.
        CopyText(WizardState.AtmSetting.Name, platform::Utf8ToSjis("ｅアクセス 東日本").c_str());
        CopyText(WizardState.NewPassword, c.password);
        CopyText(WizardState.DeviceName, "Office-1");

        TfrmSetting& page = Open();
        EXPECT_EQ(page.mmConfirm.Lines(), c.lines);
        // An empty password has to be left out: find("") answers 0, not npos, so the check would
        // fail with nothing disclosed.
        if (*c.password) {
            EXPECT_EQ(page.mmConfirm.Text().find(c.password), std::string::npos);
        }
        // Every "[" in column 27 of the fixed-pitch font, full-width characters counting two.
        for (const std::string& line : page.mmConfirm.Lines()) {
            const size_t bracket = line.find('[');
            // Block headings and the closing empty line have no value in brackets.
            if (bracket == std::string::npos) continue;
            // Shift-JIS takes one byte for an ASCII character and two for a full-width one, so the
            // byte count equals the columns: "VCI値" is 3 + 2 = 5, and 21 spaces make 26.
            EXPECT_EQ(platform::Utf8ToSjis(line.substr(0, bracket)).size(), 26u) << line;
        }
        ExpectConfirmLayout(page);
        page.Hide();
    }
}

TEST_F(ConfirmationPage, ShowingAgainRebuildsFromTheCurrentState) {
    WizardState.SecurityState = 1;
    WizardState.SelectedMode = ModeLocalRouter;
    TfrmSetting& page = Open();
    ASSERT_EQ(page.mmConfirm.Lines().size(), 2u);

    // Back to the mode page, another choice, forward again.
    page.Hide();
    WizardState.SelectedMode = ModePppoe;
    WizardState.UseDialup = 1;
    page.Show();
    // Both states give two lines, so the texts are compared and not just the count. Lines left
    // from the first showing would make four.
    EXPECT_EQ(page.mmConfirm.Lines(), (std::vector<std::string>{"◆動作モード              [PPPoEモード]",
                                                                "◆ダイヤルアップ接続      [併用する]"}));
}

TEST_F(ConfirmationPage, CancelledPasswordPromptReturnsToTheConfirmation) {
    // A base with an administrator password: the prompt comes before anything is sent, so
    // no base is needed to cancel it.
    WizardState.SecurityState = 1;
    WizardState.SelectedMode = ModeLocalRouter;
    TfrmSetting& page = Open();
    const std::vector<std::string> summary = page.mmConfirm.Lines();

    bool progressShownUnderPrompt = false;
    // The prompt opens and is cancelled while Click below is still running, so the layout
    // underneath it has to be looked at from this hook.
    front.OnModalShown = [&](ui::Form& dialog) {
        progressShownUnderPrompt = page.pnlSetting.Visible() && !page.btnNext.Enabled();
        ASSERT_TRUE(ui::input::PressEscape(dialog));
    };
    ASSERT_TRUE(ui::input::Click(page.btnNext));

    // The flag starts as false, so this also fails when no prompt came up at all.
    EXPECT_TRUE(progressShownUnderPrompt);
    ExpectConfirmLayout(page);
    EXPECT_EQ(page.mmConfirm.Lines(), summary);
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    // Null rather than hidden: the cancelled run must not even have created these pages.
    EXPECT_EQ(frmEnd, nullptr);
    EXPECT_EQ(frmLogin, nullptr);
}

TEST_F(ConfirmationPage, WithoutDeviceExecuteGoesStraightToTheEndPage) {
    WizardState.NoDeviceMode = 1;
    // A value that differs from whatever is stored (the Windows registry outlives the test).
    const std::optional<int32_t> stored = StoredDialup();
    // A stored 1 gives 0; a stored 0, or nothing stored, gives 1. Had the run saved the choice,
    // the comparison at the end would see it.
    WizardState.UseDialup = stored == 1 ? 0 : 1;
    TfrmSetting& page = Open();
    ASSERT_TRUE(ui::input::Click(page.btnNext));

    ASSERT_NE(frmEnd, nullptr);
    EXPECT_TRUE(frmEnd->Visible());
    EXPECT_FALSE(page.Visible());
    // The confirmation page is the one entry in the history, recorded as the page before the end
    // page.
    EXPECT_EQ(WizardState.PageHistory.Depth, 1);
    EXPECT_EQ(WizardState.PageHistory.Pages[0], &page);
    // The layout never changed and nothing was recorded.
    EXPECT_TRUE(page.pnlConfirm.Visible());
    EXPECT_FALSE(page.pnlSetting.Visible());
    EXPECT_TRUE(page.lstSetting.Items().empty());
    // Two empty optionals are equal, so this also holds when nothing was stored before, and fails
    // if the run created the value.
    EXPECT_EQ(StoredDialup(), stored);
    EXPECT_TRUE(front.MessageBoxes().empty());
}

}  // namespace
