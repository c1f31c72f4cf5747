// Whole runs: from the start page through every page to the end page's finish button,
// clicked and typed as a user would, against varnox-basesim on loopback.
#include <algorithm>
#include <string>
#include <vector>

#include "WizardFixture.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "pages/Atmselect.h"
#include "pages/Basesecurity.h"
#include "pages/End.h"
#include "pages/Lineselect.h"
#include "pages/Modeselect.h"
#include "pages/Setting.h"
#include "pages/Start.h"
#include "platform/Platform.h"
#include "ui/UserInput.h"

namespace {

class WholeRun : public WizardFixture {
protected:
    void SetUp() override {
        WizardFixture::SetUp();
        // As a fresh process has them.
        ProbePending = 1;
        AdslDefaultsPending = 1;
        FtthDefaultPending = 1;
    }

    // Clicks the page's Next; the next page, or nullptr when it did not take the place.
    template <class Page>
    Page* Next(ui::Form& from, ui::Button& next, Page* const& slot) {
        EXPECT_TRUE(ui::input::Click(next)) << from.Name();
        const bool moved = slot && slot->Visible() && !from.Visible();
        EXPECT_TRUE(moved) << "after " << from.Name() << ": " << ::testing::PrintToString(MessageTexts());
        return moved ? slot : nullptr;
    }

    TfrmStart& StartPage() {
        TfrmStart& start = EnsurePage(frmStart);
        start.Show();
        return start;
    }

    // The logins the base has seen, refused ones included.
    long Logins() const {
        const std::vector<std::string> events = BaseEvents();
        return std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("login ", 0) == 0; });
    }

    // The records since the given count, the clock command's time put aside.
    std::vector<std::string> ReceivedSince(size_t count) const {
        std::vector<std::string> events = BaseEvents();
        std::vector<std::string> tail(events.begin() + static_cast<std::ptrdiff_t>(std::min(count, events.size())),
                                      events.end());
        for (std::string& e : tail)
            if (e.rfind("time ", 0) == 0) e = "time <now>";
        return tail;
    }
};

// The typical run, with the real waits: a new base with an internal ADSL modem. (Runs
// other than the plain linux one shorten the waits; the order and the result are the same.)
TEST_F(WholeRun, NewBaseWithInternalModemRealWaits) {
    testclock::UseRunWaits();
    StartBase({"--restart-seconds", "1"});
    if (HasFatalFailure()) return;

    TfrmStart& start = StartPage();
    TfrmBaseSecurity* securityP = Next(start, start.btnNext, frmBaseSecurity);
    ASSERT_NE(securityP, nullptr);
    TfrmBaseSecurity& security = *securityP;
    ASSERT_EQ(WizardState.SecurityState, 0);
    ui::input::TypeText(security.txtPW, "Secret99");
    ui::input::TypeText(security.txtName, "Office-1");
    TfrmLineSelect* lineP = Next(security, security.btnNext, frmLineSelect);
    ASSERT_NE(lineP, nullptr);
    TfrmLineSelect& line = *lineP;
    ui::input::Click(line.optLineADSL);
    TfrmModeSelect* modeP = Next(line, line.btnNext, frmModeSelect);
    ASSERT_NE(modeP, nullptr);
    TfrmModeSelect& mode = *modeP;
    ui::input::Click(mode.optModemYes);
    TfrmATMSelect* atmP = Next(mode, mode.btnNext, frmATMSelect);
    ASSERT_NE(atmP, nullptr);
    TfrmATMSelect& atm = *atmP;
    ui::input::TypeText(atm.txtName, "eAccess PPPoE");
    TfrmSetting* settingP = Next(atm, atm.btnNext, frmSetting);
    ASSERT_NE(settingP, nullptr);
    TfrmSetting& setting = *settingP;
    EXPECT_EQ(setting.mmConfirm.Lines().size(), 11u);

    const size_t before = BaseEvents().size();
    TfrmEnd* endP = Next(setting, setting.btnNext, frmEnd);
    ASSERT_NE(endP, nullptr);
    TfrmEnd& end = *endP;
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(ReceivedSince(before),
              (std::vector<std::string>{"login Admin", MaskedPasswordCommand(8), "sys name Office-1", "time <now>",
                                        "sys mode router", "entry wan 22 connection mode pppoe", "sys adsl include",
                                        "pppoe hub adsl", "pppoe change adsl", "entry atm 1 name eAccess PPPoE",
                                        "entry atm 1 vc llcencap", "entry atm 1 upvci 32", "entry atm 1 upvpi 0",
                                        "sys adslmode pppoe", "save sys", "reboot", "restart"}));
    // The base kept what was saved through its restart.
    const std::string saved = BaseStateFile();
    for (const char* kept : {"name=Office-1\n", "mode=router\n", "adslmode=pppoe\n", "pppoe_hub=adsl\n",
                             "atm1_name=eAccess PPPoE\n", "admin_password=Secret99\n"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept;
    EXPECT_EQ(StoredDialup(), 0);

    ui::input::Click(end.btnNext);
    EXPECT_TRUE(ui::App().Terminated());
    EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetProgress, WizardStatusIndex), 65535);
}

// A base that has an administrator password, on an FTTH line; waits on the test clock.
TEST_F(WholeRun, PasswordSetBaseOnFtthLeavesProgressAndLineType) {
    StartBase({"--admin-password", "Adm1n-pw", "--modem", "none"});
    if (HasFatalFailure()) return;
    front.OnModalShown = [](ui::Form& dialog) {
        ui::input::TypeText(*dialog.Find<ui::Edit>("txtPW"), "Adm1n-pw");
        ui::input::PressEnter(dialog);
    };

    TfrmStart& start = StartPage();
    TfrmBaseSecurity* securityP = Next(start, start.btnNext, frmBaseSecurity);
    ASSERT_NE(securityP, nullptr);
    TfrmBaseSecurity& security = *securityP;
    ASSERT_EQ(WizardState.SecurityState, 1);
    TfrmLineSelect* lineP = Next(security, security.btnNext, frmLineSelect);
    ASSERT_NE(lineP, nullptr);
    TfrmLineSelect& line = *lineP;
    ui::input::Click(line.optLineFTTH);
    TfrmModeSelect* modeP = Next(line, line.btnNext, frmModeSelect);
    ASSERT_NE(modeP, nullptr);
    TfrmModeSelect& mode = *modeP;
    TfrmSetting* settingP = Next(mode, mode.btnNext, frmSetting);
    ASSERT_NE(settingP, nullptr);
    TfrmSetting& setting = *settingP;

    const size_t before = BaseEvents().size();
    TfrmEnd* endP = Next(setting, setting.btnNext, frmEnd);
    ASSERT_NE(endP, nullptr);
    TfrmEnd& end = *endP;
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(ReceivedSince(before),
              (std::vector<std::string>{"login Admin", "sys mode router3", "entry wan 22 connection mode pppoe",
                                        "sys adsl exclude", "pppoe hub ether", "pppoe change ether",
                                        "sys adslmode disable", "save sys", "reboot", "restart"}));

    ui::input::Click(end.btnNext);
    EXPECT_TRUE(ui::App().Terminated());
    // The values the sibling tools read, as the status library stored them.
    EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetProgress, WizardStatusIndex), 65535);
    EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetAppInfo, WizardStatusIndex), 2);
}

// A user who clicks and types while the wizard talks to the base (the busy window and
// the waits process messages): nothing of it is acted on, the password prompt shown
// meanwhile still works, and the base receives exactly what a patient user's run sends.
// The security page is not on screen until its probe has laid it out.
TEST_F(WholeRun, InputDuringBaseOperationsIsNotActedOn) {
    StartBase({"--admin-password", "Adm1n-pw", "--modem", "none"});
    if (HasFatalFailure()) return;
    front.OnModalShown = [](ui::Form& dialog) {
        ui::input::TypeText(*dialog.Find<ui::Edit>("txtPW"), "Adm1n-pw");
        ui::input::PressEnter(dialog);
    };
    ClickAtEveryPump();
    // The security page first appears laid out for what the probe found.
    std::vector<std::string> securityOnScreen;
    front.OnFormShown = [&securityOnScreen](ui::Form& form) {
        if (form.Name() != "frmBaseSecurity") return;
        const auto& page = static_cast<TfrmBaseSecurity&>(form);
        securityOnScreen.push_back(std::to_string(WizardState.SecurityState) +
                                   (page.pnlSecurity.Visible() ? " inputs" : " note"));
    };

    TfrmStart& start = StartPage();
    TfrmBaseSecurity* securityP = Next(start, start.btnNext, frmBaseSecurity);
    ASSERT_NE(securityP, nullptr);
    ASSERT_EQ(WizardState.SecurityState, 1);
    EXPECT_EQ(securityOnScreen, std::vector<std::string>{"1 note"});
    const int probeAttempts = stormAttempts;
    EXPECT_GT(probeAttempts, 0) << "the probe processed no messages";
    EXPECT_EQ(Logins(), 2) << ::testing::PrintToString(BaseEvents());  // one probe

    TfrmLineSelect* lineP = Next(*securityP, securityP->btnNext, frmLineSelect);
    ASSERT_NE(lineP, nullptr);
    ui::input::Click(lineP->optLineFTTH);
    TfrmModeSelect* modeP = Next(*lineP, lineP->btnNext, frmModeSelect);
    ASSERT_NE(modeP, nullptr);
    TfrmSetting* settingP = Next(*modeP, modeP->btnNext, frmSetting);
    ASSERT_NE(settingP, nullptr);

    const size_t before = BaseEvents().size();
    TfrmEnd* endP = Next(*settingP, settingP->btnNext, frmEnd);
    ASSERT_NE(endP, nullptr);
    EXPECT_GT(stormAttempts, probeAttempts) << "the registration processed no messages";
    EXPECT_EQ(stormAccepted, 0) << ::testing::PrintToString(stormTaken);
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(ReceivedSince(before),
              (std::vector<std::string>{"login Admin", "sys mode router3", "entry wan 22 connection mode pppoe",
                                        "sys adsl exclude", "pppoe hub ether", "pppoe change ether",
                                        "sys adslmode disable", "save sys", "reboot", "restart"}));
}

// The retry after an unreachable base: a second click on Retry while the base is being
// read must not start a probe inside the probe.
TEST_F(WholeRun, RetryClickedAgainDuringTheProbeIsNotActedOn) {
    PointAtClosedPort();
    if (HasFatalFailure()) return;
    TfrmStart& start = StartPage();
    TfrmBaseSecurity* securityP = Next(start, start.btnNext, frmBaseSecurity);
    ASSERT_NE(securityP, nullptr);
    TfrmBaseSecurity& security = *securityP;
    ASSERT_TRUE(security.OffersRetry());

    front.ClearScript();
    StartBase({"--name", "BACK-AGAIN"});
    if (HasFatalFailure()) return;
    ClickAtEveryPump();
    ASSERT_TRUE(ui::input::Click(security.btnNext));
    EXPECT_GT(stormAttempts, 0) << "the probe processed no messages";
    EXPECT_EQ(stormAccepted, 0) << ::testing::PrintToString(stormTaken);
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(WizardState.SecurityState, 0);
    EXPECT_EQ(security.txtName.Text(), "BACK-AGAIN");
    EXPECT_EQ(Logins(), 2) << ::testing::PrintToString(BaseEvents());  // one probe
}

}  // namespace
