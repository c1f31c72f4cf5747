/*
 * Checks the page for choosing the operating mode, whose content depends on the line, the modem
 * type and AdslIncluded in WizardState. The tests fill in that state, open the page through Show,
 * and compare the visible panel, the enabled and checked options and the hint of Next. Others
 * click Next and follow the result into UseInternalModem, SelectedMode, UseDialup and the page
 * that opens. Preselections are made once per run, so table cases begin with NewRun, while tests
 * about kept choices hide and show the same page.
 */
#include "PageFixture.h"
#include "pages/Atmselect.h"
#include "pages/Modeselect.h"
#include "pages/Setting.h"

namespace {

// The hint of Next names the page that follows, so comparing it with these two texts checks where
// the page would lead without a click.
const char ConfirmationHint[] = "このボタンをクリックすると、「設定内容の登録」画面に進みます。";
const char ParametersHint[] = "このボタンをクリックすると、「内蔵ADSLモデムのパラメータ設定」画面に進みます。";

class ModePage : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        NewRun();
    }
    // The path is written after Restart because that call resets the wizard state. Only the path
    // is set; the file itself is not created here.
    void NewRun() {
        Restart();
        // The parameter page reads its profiles from here; none are needed.
        CopyText(WizardState.IniPath, (TempDir() / "VARNOX.INI").string().c_str());
    }
    TfrmModeSelect& Show(int32_t line, int32_t modemType = 2, int32_t adslIncluded = 1) {
        WizardState.LineType = line;
        WizardState.ModemType = modemType;
        WizardState.AdslIncluded = adslIncluded;
        return Open(frmModeSelect);
    }
    // True only if the panel and each of its direct children are enabled. This is not the negation
    // of ExternalModemSettingsDisabled: with a half-greyed panel both return false, so a test
    // using either one fails.
    static bool ExternalModemSettingsEnabled(const TfrmModeSelect& p) {
        bool all = p.pnlModemNo.Enabled();
        for (const auto& child : p.pnlModemNo.Children()) all = all && child->Enabled();
        return all;
    }
    static bool ExternalModemSettingsDisabled(const TfrmModeSelect& p) {
        bool none = !p.pnlModemNo.Enabled();
        for (const auto& child : p.pnlModemNo.Children()) none = none && !child->Enabled();
        return none;
    }
};

TEST_F(ModePage, AdslPanelFollowsTheBasesModem) {
    struct Case {
        int32_t modemType, adslIncluded;
        bool internalOffered, internalChecked;
        const char* internalText;
        const char* nextHint;
    };
    const char WithModem[] = "VARNOX内蔵のADSLモデムを使用してADSL接続を行います。";
    const char WithoutModem[] = "(お使いのVARNOXにはADSLモデムは内蔵されていません)";
    // The modem type decides whether the internal modem is offered, and AdslIncluded whether an
    // offered one is preselected. So 2/0 offers it but checks the external option, while 0/1 does
    // not offer it at all, even though AdslIncluded is 1.
    const Case cases[] = {
        {2, 1, true, true, WithModem, ParametersHint},
        {1, 1, true, true, WithModem, ParametersHint},
        {2, 0, true, false, WithModem, ConfirmationHint},
        {0, 1, false, false, WithoutModem, ConfirmationHint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modemType << "/" << c.adslIncluded);
        NewRun();
        TfrmModeSelect& p = Show(0, c.modemType, c.adslIncluded);

        EXPECT_TRUE(p.pnlModeADSL.Visible());
        EXPECT_FALSE(p.pnlModeOther.Visible());
        EXPECT_EQ(p.optModemYes.Enabled(), c.internalOffered);
        EXPECT_EQ(p.lblModemYes.Enabled(), c.internalOffered);
        EXPECT_EQ(p.lblModemYes.Caption(), c.internalText);
        EXPECT_EQ(p.optModemYes.Hint(), c.internalText);
        EXPECT_EQ(p.optModemYes.Checked(), c.internalChecked);
        EXPECT_EQ(p.optModemNo.Checked(), !c.internalChecked);
        EXPECT_TRUE(p.optADSLPPPoE.Checked());
        // The helper is picked by the expected choice: with the internal modem checked the
        // external settings must be wholly greyed, otherwise wholly enabled.
        EXPECT_EQ(c.internalChecked ? ExternalModemSettingsDisabled(p) : ExternalModemSettingsEnabled(p), true);
        EXPECT_EQ(p.btnNext.Hint(), c.nextHint);
    }
}

TEST_F(ModePage, SwitchingModemOptionsGreysTheExternalSettings) {
    TfrmModeSelect& p = Show(0, 2, 1);
    ASSERT_TRUE(front.Click(p.optModemNo));
    EXPECT_TRUE(ExternalModemSettingsEnabled(p));
    EXPECT_EQ(p.btnNext.Hint(), ConfirmationHint);
    // Local differs from the preselected PPPoE, so the check after the second showing can tell a
    // kept choice from a default applied again. It is clicked while the external modem is chosen,
    // because the settings are greyed afterwards.
    ASSERT_TRUE(front.Click(p.optADSLLocal));

    ASSERT_TRUE(front.Click(p.optModemYes));
    EXPECT_TRUE(ExternalModemSettingsDisabled(p));
    EXPECT_EQ(p.btnNext.Hint(), ParametersHint);

    // A later showing keeps the user's choices: the preselection is made once.
    p.Hide();
    p.Show();
    EXPECT_TRUE(p.optModemYes.Checked());
    EXPECT_TRUE(p.optADSLLocal.Checked());
    EXPECT_EQ(AdslDefaultsPending, 0);
}

TEST_F(ModePage, OtherLinesOfferWhatTheLineAllows) {
    struct Case {
        int32_t line;
        bool pppoeOffered, pppoeChecked;
        const char* pppoeText;
        const char* localText;
    };
    const Case cases[] = {
        {1, false, false, "(CATVインターネット接続ではこのモードはご利用いただけません)",
         "CATVインターネット接続ではこのモードでご利用ください。"},
        {2, true, true,
         "PPPoE接続の場合はこのモードでご利用ください。接続形態については、ご加入の通信事業者が提供する資料などでご確認"
         "ください。",
         "IP接続の場合はこのモードでご利用ください。接続形態については、ご加入の通信事業者が提供する資料などでご確認く"
         "ださい。"},
        {3, false, false, "(LAN接続ではこのモードはご利用いただけません)", "LAN接続ではこのモードでご利用ください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        NewRun();
        TfrmModeSelect& p = Show(c.line);

        EXPECT_TRUE(p.pnlModeOther.Visible());
        EXPECT_FALSE(p.pnlModeADSL.Visible());
        EXPECT_EQ(p.lblOtherPPPoE.Caption(), c.pppoeText);
        EXPECT_EQ(p.optOtherPPPoE.Enabled(), c.pppoeOffered);
        EXPECT_EQ(p.lblOtherPPPoE.Enabled(), c.pppoeOffered);
        EXPECT_EQ(p.optOtherPPPoE.Hint(), c.pppoeOffered ? c.pppoeText : "");
        EXPECT_EQ(p.lblOtherLocal.Caption(), c.localText);
        EXPECT_EQ(p.optOtherLocal.Hint(), c.localText);
        EXPECT_TRUE(p.optOtherLocal.Enabled());
        EXPECT_EQ(p.optOtherPPPoE.Checked(), c.pppoeChecked);
        EXPECT_EQ(p.optOtherLocal.Checked(), !c.pppoeChecked);
        EXPECT_EQ(p.btnNext.Hint(), ConfirmationHint);
    }
}

TEST_F(ModePage, NextStoresTheChoiceAndLeadsOn) {
    // AsShown clicks no option, so those rows test what Next stores from the page's own
    // preselection.
    enum Choice { Internal, ExternalPppoe, ExternalLocal, OtherPppoe, OtherLocal, AsShown };
    struct Case {
        int32_t line;
        Choice choice;
        int32_t useInternalModem, selectedMode;
        bool toParameters;
    };
    const Case cases[] = {
        {0, Internal, 1, ModeHub, true},  // the parameter page sets the mode
        {0, ExternalPppoe, 0, ModePppoe, false},
        {0, ExternalLocal, 0, ModeLocalRouter, false},
        {1, AsShown, 0, ModeLocalRouter, false},
        {2, OtherPppoe, 0, ModePppoe, false},
        {2, OtherLocal, 0, ModeLocalRouter, false},
        {3, AsShown, 0, ModeLocalRouter, false},
        {7, AsShown, 0, ModeHub, false},  // no line chosen: no mode either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " choice " << c.choice);
        NewRun();
        WizardState.SelectedMode = ModeHub;
        // Starts from the opposite of the expected value, so the case fails if Next writes
        // nothing: a row expecting 0 begins with 1.
        WizardState.UseInternalModem = 1 - c.useInternalModem;
        TfrmModeSelect& p = Show(c.line, 2, 0);
        ui::RadioButton* option = nullptr;
        switch (c.choice) {
            case Internal: option = &p.optModemYes; break;
            case ExternalPppoe: option = &p.optADSLPPPoE; break;
            case ExternalLocal: option = &p.optADSLLocal; break;
            case OtherPppoe: option = &p.optOtherPPPoE; break;
            case OtherLocal: option = &p.optOtherLocal; break;
            case AsShown: break;
        }
        if (option) {
            ASSERT_TRUE(front.Click(*option));
        }
        ASSERT_TRUE(front.Click(p.btnNext));

        EXPECT_EQ(WizardState.UseInternalModem, c.useInternalModem);
        EXPECT_EQ(WizardState.SelectedMode, c.selectedMode);
        // The two page types differ, so both pointers are cast to their common base to give the
        // conditional one type.
        ui::Form* next = c.toParameters ? static_cast<ui::Form*>(frmATMSelect) : static_cast<ui::Form*>(frmSetting);
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->Visible());
        // Depth counts the stored pages, so Depth - 1 is the latest entry, which must be the page
        // just left.
        EXPECT_EQ(WizardState.PageHistory.Pages[WizardState.PageHistory.Depth - 1], &p);
    }
}

TEST_F(ModePage, FtthPreselectionIsMadeOnce) {
    TfrmModeSelect& p = Show(2);
    ASSERT_TRUE(front.Click(p.optOtherLocal));
    p.Hide();
    p.Show();
    EXPECT_TRUE(p.optOtherLocal.Checked());
    EXPECT_EQ(FtthDefaultPending, 0);
}

// The internal modem is still chosen on the ADSL panel when the line changes to 2. That choice
// must no longer count: Next stores 0 for UseInternalModem, takes PPPoE from the FTTH
// preselection, and never creates the parameter page.
TEST_F(ModePage, LeavingAnAdslChoiceForAnotherLine) {
    TfrmModeSelect& p = Show(0, 2, 1);
    ASSERT_EQ(p.btnNext.Hint(), ParametersHint);
    p.Hide();
    WizardState.LineType = 2;
    p.Show();

    EXPECT_TRUE(p.pnlModeOther.Visible());
    EXPECT_FALSE(p.pnlModeADSL.Visible());
    EXPECT_EQ(p.btnNext.Hint(), ConfirmationHint);
    ASSERT_TRUE(front.Click(p.btnNext));
    EXPECT_EQ(WizardState.UseInternalModem, 0);
    EXPECT_EQ(WizardState.SelectedMode, ModePppoe);
    EXPECT_EQ(frmATMSelect, nullptr);
}

TEST_F(ModePage, UnknownLineShowsNeitherPanel) {
    TfrmModeSelect& p = Show(-1);
    EXPECT_FALSE(p.pnlModeADSL.Visible());
    EXPECT_FALSE(p.pnlModeOther.Visible());
    EXPECT_EQ(p.btnNext.Hint(), ConfirmationHint);
}

TEST_F(ModePage, DialupOfferedUnlessTheBaseCannot) {
    struct Case {
        int32_t baseType, useDialup;
        bool checked, enabled;
    };
    // Base type 2 overrides the stored wish: UseDialup 1 is shown unchecked and disabled, and Next
    // then stores 0.
    const Case cases[] = {{0, 1, true, true}, {1, 0, false, true}, {2, 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseType);
        NewRun();
        WizardState.BaseType = c.baseType;
        WizardState.UseDialup = c.useDialup;
        TfrmModeSelect& p = Show(3);
        EXPECT_EQ(p.chkUseDialup.Checked(), c.checked);
        EXPECT_EQ(p.chkUseDialup.Enabled(), c.enabled);
        ASSERT_TRUE(front.Click(p.btnNext));
        EXPECT_EQ(WizardState.UseDialup, c.checked ? 1 : 0);
    }

    // The user's choice is what is stored.
    NewRun();
    WizardState.UseDialup = 1;
    TfrmModeSelect& p = Show(3);
    ASSERT_TRUE(front.SetCheck(p.chkUseDialup, false));
    ASSERT_TRUE(front.Click(p.btnNext));
    EXPECT_EQ(WizardState.UseDialup, 0);
}

TEST_F(ModePage, AirHubAdviceNamesTheProduct) {
    TfrmModeSelect& p = Show(0, 2, 0);
    ASSERT_TRUE(front.Click(p.btnADSLAirHub));
    const auto box = OnlyMessage();
    EXPECT_EQ(box.Text,
              "外付けルータタイプのモデムと接続する場合は、無線HUBモードのご利用を推奨します。\n\nVARNOXベースを無線HUBモード"
              "にするには、DipSW3をONにしてください。\nまた、VARNOXベースの無線設定を変更するには、一旦DipSW3をOFFに戻して"
              "から\n設定を変更してください。\n\nなお、VARNOX独自の機能をご利用になる場合はローカルルータモードでお使いくだ"
              "さい。");
    EXPECT_EQ(box.Icon, ui::MsgIcon::Information);
    EXPECT_EQ(box.Buttons, ui::MsgButtons::Ok);
    EXPECT_EQ(box.Caption, "VARNOXベース基本設定ウィザード");
}

}  // namespace
