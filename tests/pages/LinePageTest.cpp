/*
 * Checks the page for choosing the connection line: which option is preselected from
 * WizardState.LineType, what Next writes back, and which texts and hints appear. Each test puts
 * the state in place, opens the page, acts through the headless front-end's clicks and hovers,
 * then reads the controls and WizardState. The mode page is looked at only as the place Next leads
 * to, with the panel it shows for the line.
 */
#include "PageFixture.h"
#include "pages/Lineselect.h"
#include "pages/Modeselect.h"

namespace {

class LinePage : public PageFixture {
protected:
    // The order of the options matches the line codes 0 to 3, so LineType 2 gives a list with only
    // the third entry true.
    std::vector<bool> CheckedOptions(const TfrmLineSelect& p) {
        return {p.optLineADSL.Checked(), p.optLineCATV.Checked(), p.optLineFTTH.Checked(), p.optLineLAN.Checked()};
    }
};

TEST_F(LinePage, PreselectsTheStoredLineAndNextKeepsIt) {
    struct Case {
        int32_t lineType;
        std::vector<bool> checked;
    };
    const Case cases[] = {
        {0, {true, false, false, false}},  {1, {false, true, false, false}}, {2, {false, false, true, false}},
        {3, {false, false, false, true}},  {4, {false, false, false, false}}, {-1, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineType);
        // LineType has to be set after Restart, which resets the wizard state, and before Open,
        // whose showing makes the preselection.
        Restart();
        WizardState.LineType = c.lineType;
        TfrmLineSelect& p = Open(frmLineSelect);
        EXPECT_EQ(CheckedOptions(p), c.checked);

        ASSERT_TRUE(front.Click(p.btnNext));
        // For 4 and -1 no option is checked, and Next must then leave the stored value alone
        // instead of writing a default.
        EXPECT_EQ(WizardState.LineType, c.lineType);
        ASSERT_NE(frmModeSelect, nullptr);
        EXPECT_TRUE(frmModeSelect->Visible());
        EXPECT_FALSE(p.Visible());
    }
}

TEST_F(LinePage, NextStoresTheChosenLineEveryTime) {
    WizardState.LineType = 0;
    TfrmLineSelect& p = Open(frmLineSelect);
    ASSERT_TRUE(front.Click(p.optLineLAN));
    ASSERT_TRUE(front.Click(p.btnNext));
    EXPECT_EQ(WizardState.LineType, 3);
    TfrmModeSelect* modePage = frmModeSelect;

    // Back, another line, Next: the same mode page shows the panel for the new line.
    ASSERT_TRUE(front.Click(*modePage->btnPrev));
    EXPECT_TRUE(p.Visible());
    EXPECT_TRUE(p.optLineLAN.Checked());
    ASSERT_TRUE(front.Click(p.optLineADSL));
    ASSERT_TRUE(front.Click(p.btnNext));
    EXPECT_EQ(WizardState.LineType, 0);
    // The mode page object is reused, so it must choose its panel anew on each showing: LAN (3)
    // the first time, ADSL (0) now.
    EXPECT_EQ(frmModeSelect, modePage);
    EXPECT_TRUE(modePage->pnlModeADSL.Visible());
    EXPECT_FALSE(modePage->pnlModeOther.Visible());
}

TEST_F(LinePage, TextsAndHints) {
    TfrmLineSelect& p = Open(frmLineSelect);
    EXPECT_EQ(p.Caption(), "接続回線の選択");
    EXPECT_EQ(p.lblNotice1.Caption(), "接続回線の選択");
    EXPECT_EQ(p.lblNotice2.Caption(),
              "お使いのインターネット接続回線を選択してください。\nここでの選択に合わせ、VARNOXの動作モードを設定します。");
    EXPECT_EQ(p.lblStep.Caption(), "基本設定\nSTEP 3/7");
    EXPECT_EQ(p.btnNext.Hint(), "このボタンをクリックすると、「VARNOXの動作モードの選択」画面に進みます。");
    EXPECT_EQ(p.btnCancel->Hint(), "このボタンをクリックすると、VARNOXベース基本設定ウィザードを中断できます。");

    // The hint bar shows the label's text for CATV, FTTH and LAN; the ADSL option has
    // a text of its own that names other providers.
    for (auto [option, label] : {std::pair{&p.optLineCATV, &p.lblLineCATV}, std::pair{&p.optLineFTTH, &p.lblLineFTTH},
                                 std::pair{&p.optLineLAN, &p.lblLineLAN}}) {
        ASSERT_TRUE(front.Hover(option));
        ui::App().ProcessMessages();
        EXPECT_EQ(p.lblHintMessage.Caption(), label->Caption());
    }
    ASSERT_TRUE(front.Hover(&p.optLineADSL));
    ui::App().ProcessMessages();
    EXPECT_EQ(p.lblHintMessage.Caption(),
              "「フレッツADSL」「ACCA」「eAccess」「Yahoo!BB」など、ADSL接続をご利用の方はこれを選択してください。");
    EXPECT_EQ(p.lblLineADSL.Caption(),
              "「フレッツADSL」「eAccess」「ACCA」「J-DSL」「Yahoo!BB」など、ADSL接続をご利用の方はこれを選択してください。");
}

}  // namespace
