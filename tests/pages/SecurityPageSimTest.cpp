// The security page's probe against varnox-basesim on loopback, through the real
// libraries: the three outcomes and the retry.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "PageFixture.h"
#include "app/Splash.h"
#include "common/AccountScramble.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "link/CommandChannel.h"
#include "link/LinkHost.h"
#include "pages/Basesecurity.h"
#include "pages/Lineselect.h"
#include "platform/Platform.h"
#include "support/LibraryBinding.h"
#include "support/SimulatedBase.h"
#include "ui/UserInput.h"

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
        HoldScrambled(WizardState.ServiceAccount.Id, ServiceId);
        HoldScrambled(WizardState.ServiceAccount.Password, ServicePassword);
        WriteServiceAccount(WizardState.ServiceAccount.Id, WizardState.ServiceAccount.Password);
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
    // The installation's profile file, which the page reads the account from before each probe.
    void WriteServiceAccount(const std::string& id, const std::string& password) {
        const auto ini = TempDir() / AppStrings[AppIniFile];
        std::ofstream(ini, std::ios::binary) << "[VARNOX]\r\nServiceId=" << id << "\r\nServicePassword=" << password
                                             << "\r\n";
        CopyText(WizardState.IniPath, ini.string().c_str());
    }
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

// An installation whose profile file lacks a usable service account: no login is tried,
// the message names the file and what it lacks, the page does not send the user to the
// cables; once the file is mended, Retry reads it again and the probe goes through.
TEST_F(SecurityPageOnBase, MissingServiceAccountIsNamedAndRetryReadsTheFileAgain) {
    const auto ini = TempDir() / AppStrings[AppIniFile];
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* named;  // in the message
    };
    const Case cases[] = {
        {"as the packages ship it", [&] { std::ofstream(ini) << "[VARNOX]\nServiceId=\nServicePassword=\n"; },
         "サービスアカウント(ServiceId、ServicePassword)が記入されていません。"},
        {"password only", [&] { std::ofstream(ini) << "[VARNOX]\nServicePassword=x\n"; }, "(ServiceId)"},
        {"no file", [] {}, "設定ファイルがありません。"},
        {"a directory", [&] { std::filesystem::create_directory(ini); },
         "通常のファイルではありません"},
    };
    StartBase({"--name", "SIM-BASE"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        std::filesystem::remove_all(ini, ignored);
        c.make();
        // A new run of the page: its first showing probes.
        ForgetPages();
        ui::App().Reset();
        ui::App().SetTitle(AppStrings[AppTitle]);
        front.ClearScript();
        TfrmBaseSecurity& p = Open(frmBaseSecurity);

        EXPECT_EQ(WizardState.SecurityState, -1);
        EXPECT_TRUE(p.LacksServiceAccount());
        const auto box = OnlyMessage();
        EXPECT_NE(box.Text.find(ini.string()), std::string::npos) << box.Text;
        EXPECT_NE(box.Text.find(c.named), std::string::npos) << box.Text;
        EXPECT_NE(box.Text.find("varnox-scramble"), std::string::npos) << box.Text;
        EXPECT_EQ(box.Text.find("接続できませんでした"), std::string::npos) << "blamed on the base";
        EXPECT_EQ(p.lblNotice2.Caption().find("電源"), std::string::npos) << "sent to the cables and power";
        EXPECT_EQ(p.btnNext.Caption(), "再試行(&N)");
        EXPECT_EQ(Logins(), 0u) << "a login was tried";
    }

    // Mended while the page is up: Retry reads the file again.
    std::filesystem::remove_all(ini);
    std::string id, password;
    ASSERT_TRUE(devlibs::Scramble(ServiceId, &id));
    ASSERT_TRUE(devlibs::Scramble(ServicePassword, &password));
    WriteServiceAccount(id, password);
    front.ClearScript();
    ASSERT_TRUE(front.Click(frmBaseSecurity->btnNext));
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    EXPECT_FALSE(frmBaseSecurity->LacksServiceAccount());
    EXPECT_EQ(WizardState.SecurityState, 0);
    EXPECT_EQ(Logins(), 2u);  // the service account, then the factory login
}

// A close request while the probe waits for a slow base asks the cancel question at once.
// No lets the probe go on as if nothing happened; Yes gives up the waiting command and
// ends the wizard with the connection closed, without a failure message for the step.
// A base that takes the connection but never says a word: the library's login waits its
// full time. The windows keep answering meanwhile, and a close request is asked at once;
// after a Yes the probe ends at once, without its failure message, the login left to the
// library's thread, which closes the connection when it returns.
TEST_F(SecurityPageOnBase, WindowsAnswerWhileTheLibraryWaitsForTheLogin) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);  // connections wait in the backlog, never answered
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    PointLibrariesAt(ntohs(address.sin_port));

    int pumpsWhileSearching = 0;
    bool asked = false;
    front.OnPump = [&] {
        if (!frmSplash || frmSplash->lblStat.Caption().find("検索") == std::string::npos) return;
        if (++pumpsWhileSearching != 10 || asked) return;
        asked = true;
        front.QueueAnswer(ui::ModalResult::Yes);
        ui::input::RequestClose(*frmSplash);
    };
    Open(frmBaseSecurity);
    front.OnPump = nullptr;
    // Given up, not waited out: the login is still in the library.
    EXPECT_TRUE(LinkTransport().Opening());
    close(listener);

    EXPECT_EQ(pumpsWhileSearching, 10) << "messages were not processed while the library logged in, or the "
                                          "wait went on after the Yes";
    ASSERT_TRUE(asked);
    ASSERT_EQ(front.MessageBoxes().size(), 1u) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(front.MessageBoxes()[0].Buttons, ui::MsgButtons::YesNo);
    EXPECT_TRUE(ui::App().Terminated());
    // The library's own time: the login ends at the latest at its time-out.
    for (int i = 0; i < 300 && LinkTransport().Opening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(LinkTransport().Opening());
    EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetMode), 0) << "connection left open";
}

TEST_F(SecurityPageOnBase, CloseRequestDuringTheProbeAsksAtOnceAndOnlyYesGivesItUp) {
    for (const ui::ModalResult answer : {ui::ModalResult::No, ui::ModalResult::Yes}) {
        SCOPED_TRACE(answer == ui::ModalResult::Yes ? "Yes" : "No");
        ForgetPages();
        ui::App().Reset();
        ui::App().SetTitle(AppStrings[AppTitle]);
        BaseOperation::Reset();
        front.ClearScript();
        // Only the first command of the state query is slow: the rest of the probe, which
        // No lets go on, takes no longer than on any base.
        StartBase({"--name", "SIM-BASE", "--fault", "show sys=delay:1500"});
        bool asked = false;
        uint32_t askedAt = 0;
        std::optional<uint32_t> readingSince;
        front.OnPump = [&] {
            if (asked || !frmSplash || frmSplash->lblStat.Caption() != "設定値の取得") return;
            // Well inside the first command's wait (its reply is 1.5 s late).
            if (!readingSince) readingSince = platform::TickCount();
            if (platform::ElapsedMs(*readingSince) < 300) return;
            asked = true;
            askedAt = platform::TickCount();
            front.QueueAnswer(answer);
            ui::input::RequestClose(*frmSplash);
        };
        const uint32_t start = platform::TickCount();
        TfrmBaseSecurity& p = Open(frmBaseSecurity);
        front.OnPump = nullptr;

        ASSERT_TRUE(asked) << "no messages processed while the command waited";
        ASSERT_EQ(front.MessageBoxes().size(), 1u) << ::testing::PrintToString(MessageTexts());
        EXPECT_EQ(front.MessageBoxes()[0].Buttons, ui::MsgButtons::YesNo);
        EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetMode), 0) << "connection left open";
        if (answer == ui::ModalResult::No) {
            EXPECT_FALSE(ui::App().Terminated());
            EXPECT_EQ(WizardState.SecurityState, 0);
            EXPECT_EQ(p.txtName.Text(), "SIM-BASE");
        } else {
            EXPECT_TRUE(ui::App().Terminated());
            // Given up within the command's wait, not after the probe's remaining commands.
            EXPECT_LT(platform::ElapsedMs(askedAt), 1000u);
            EXPECT_LT(askedAt - start, 10000u);
        }
    }
}

}  // namespace
