// The security page's probe against varnox-basesim on loopback, through the real
// libraries: the three outcomes and the retry.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "PageFixture.h"
#include "app/Splash.h"
#include "common/AccountScramble.h"
#include "link/CommandChannel.h"
#include "link/LinkHost.h"
#include "pages/Basesecurity.h"
#include "pages/Lineselect.h"
#include "platform/Platform.h"
#include "support/LibraryBinding.h"
#include "support/SimulatedBase.h"

namespace {

const char ServiceId[] = "svc01";
const char ServicePassword[] = "Pass-01";

template <size_t N>
void HoldScrambled(char (&field)[N], const char* plain) {
    std::string scrambled;
    ASSERT_TRUE(devlibs::Scramble(plain, &scrambled));
    ASSERT_LT(scrambled.size(), N);
    std::memcpy(field, scrambled.c_str(), scrambled.size() + 1);
}

class SecurityPageOnBase : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // The libraries and the base keep real time.
        platform::SetClockForTesting(nullptr, nullptr);
        setenv("VARNOX_CONFIG_DIR", (TempDir() / "config").string().c_str(), 1);
        WizardState.NoDeviceMode = 0;
        LoadReplyPatterns();
        HoldScrambled(WizardState.ServiceAccount.Id, ServiceId);
        HoldScrambled(WizardState.ServiceAccount.Password, ServicePassword);
        RegisterLinkHost();
    }
    void TearDown() override {
        ForgetPages();
        ui::App().Reset();
        SetLinkHost(nullptr);
        libraries.Release();
        base.reset();
        PageFixture::TearDown();
    }

    // Starts a base and points the libraries at it; with port 0 on any free port.
    void StartBase(std::vector<std::string> options, int port = 0) {
        options.insert(options.end(), {"--service-account", std::string(ServiceId) + ":" + ServicePassword});
        if (port != 0) options.insert(options.end(), {"--listen", "127.0.0.1:" + std::to_string(port)});
        base = std::make_unique<support::SimulatedBase>(TempDir());
        ASSERT_TRUE(base->Start(options)) << "simulator did not start";
        PointLibrariesAt(base->Port());
    }
    void PointLibrariesAt(int port) { ASSERT_EQ(libraries.PointAt(port), ""); }
    size_t Logins() const {
        return base->ReadTranscript().Values(support::TranscriptRecord::Kind::Login).size();
    }

    std::unique_ptr<support::SimulatedBase> base;
    support::LibraryBinding libraries;
};

TEST_F(SecurityPageOnBase, NoPasswordYetOffersTheBasesName) {
    StartBase({"--name", "SIM-BASE"});
    TfrmBaseSecurity& p = Open(frmBaseSecurity);

    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(WizardState.SecurityState, 0);
    EXPECT_TRUE(p.pnlSecurity.Visible());
    EXPECT_EQ(p.txtName.Text(), "SIM-BASE");
    EXPECT_EQ(p.btnNext.Caption(), "次へ(&N) >");
    const size_t logins = Logins();
    EXPECT_EQ(logins, 2u);  // the service account, then the factory login

    // Back to the start page and forward again: no second probe.
    ASSERT_TRUE(front.TypeText(p.txtPW, "typed"));
    p.Hide();
    p.Show();
    EXPECT_EQ(Logins(), logins);
    EXPECT_EQ(p.txtPW.Text(), "typed");
}

TEST_F(SecurityPageOnBase, PasswordAlreadySetNeedsNoInput) {
    StartBase({"--admin-password", "Adm1nPw"});
    TfrmBaseSecurity& p = Open(frmBaseSecurity);

    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(WizardState.SecurityState, 1);
    EXPECT_FALSE(p.pnlSecurity.Visible());
    EXPECT_FALSE(p.pnlSecurity.Enabled());
    ASSERT_TRUE(front.Click(p.btnNext));
    ASSERT_NE(frmLineSelect, nullptr);
    EXPECT_TRUE(frmLineSelect->Visible());
}

TEST_F(SecurityPageOnBase, UnreachableBaseOffersRetry) {
    // A port that was free a moment ago: nothing listens there now.
    StartBase({});
    const int port = base->Port();
    base.reset();
    PointLibrariesAt(port);

    TfrmBaseSecurity& p = Open(frmBaseSecurity);
    EXPECT_EQ(WizardState.SecurityState, -1);
    const auto box = OnlyMessage();
    EXPECT_EQ(box.Text, "VARNOXに接続できませんでした。");
    EXPECT_EQ(box.Icon, ui::MsgIcon::Warning);
    EXPECT_FALSE(p.pnlSecurity.Visible());
    EXPECT_EQ(p.btnNext.Caption(), "再試行(&N)");

    // The base comes up; Retry probes again and the page stays.
    front.ClearScript();
    StartBase({"--name", "BACK-AGAIN"}, port);
    ASSERT_TRUE(front.Click(p.btnNext));
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(WizardState.SecurityState, 0);
    EXPECT_EQ(p.btnNext.Caption(), "次へ(&N) >");
    EXPECT_EQ(p.txtName.Text(), "BACK-AGAIN");
    EXPECT_TRUE(HasFocus(p, p.txtPW)) << "the password is what the user does next";
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(frmLineSelect, nullptr);
}

}  // namespace
