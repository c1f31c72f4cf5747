// Both libraries against the base-station simulator on loopback: logins the base takes
// and refuses, a command through the shell, and the restart followed by VxtGetInfo(4).
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

#include "LibraryHarness.h"
#include "common/AccountScramble.h"
#include "support/SimulatedBase.h"

namespace {

namespace fs = std::filesystem;

// One simulator on 127.0.0.1 with a free port, ended with the test.
class Simulator : public support::SimulatedBase {
public:
    // A constructor cannot use ASSERT, so a failed start shows as port 0, which each test checks
    // before going on.
    explicit Simulator(const std::vector<std::string>& args) { Start(args); }
};

// The account is set through QLNSYS but the login is started through VxStat, so both libraries
// must be loaded together and share the same QLNSYS state.
class SimulatorLinkTest : public testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps test runs that go on at the same time out of each other's
        // directory.
        configDir = fs::temp_directory_path() / ("varnox-devlibs-cfg-" + std::to_string(getpid()));
        fs::create_directories(configDir);
        // Set before the libraries are loaded, so they find the private directory from the start.
        devlibs::SetEnvVar("VARNOX_CONFIG_DIR", configDir.string().c_str());
        ASSERT_TRUE(qln.Load());
        ASSERT_TRUE(vxt.Load());
    }
    void TearDown() override {
        qln.Unload();
        vxt.Unload();
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed cleanup cannot break the
        // test.
        fs::remove_all(configDir, ignored);
    }

    // VxtTelnet_Open with the account handed to QLNSYS, as the wizard's BaseLink::Connect does.
    int OpenAs(const std::string& id, const std::string& pw) {
        // An account that QLNSYS refuses gives 0 and no login is tried. Otherwise the result of
        // the open is passed on, and a successful session is closed again so that the next login
        // starts from nothing.
        if (qln.SetAccount(id.c_str(), pw.c_str()) != 1) return 0;
        const int result = vxt.TelnetOpen();
        if (result == 1) vxt.TelnetClose();
        return result;
    }

    fs::path configDir;
    devtest::Qlnsys qln;
    devtest::VxStat vxt;
};

std::string Scrambled(const std::string& plain) {
    std::string s;
    // EXPECT is needed because ASSERT works only in functions that return void.
    EXPECT_TRUE(devlibs::Scramble(plain, &s));
    return s;
}

// Each block has its own simulator with its own accounts. The address override is declared after
// it and so is cleared before that simulator ends.
TEST_F(SimulatorLinkTest, LoginsTakenAndRefused) {
    {
        Simulator base({"--service-account", "svc01:Pa55-w_d"});
        ASSERT_NE(base.Port(), 0) << "simulator did not start";
        devtest::BaseAddressOverride address(base.Port());
        EXPECT_EQ(OpenAs(Scrambled("svc01"), Scrambled("Pa55-w_d")), 1) << "service account, scrambled";
        EXPECT_EQ(OpenAs("Admin", ""), 1) << "factory login on a base without password";
        // -4 is the result of a login the base refuses, here for a wrong password with a known ID.
        EXPECT_EQ(OpenAs(Scrambled("svc01"), Scrambled("wrong")), -4);
    }
    {
        Simulator base({"--admin-password", "Adm1n"});
        ASSERT_NE(base.Port(), 0);
        devtest::BaseAddressOverride address(base.Port());
        // With an administrator password set, the empty password accepted by the first simulator
        // no longer works.
        EXPECT_EQ(OpenAs("Admin", ""), -4);
        EXPECT_EQ(OpenAs("Admin", "Adm1n"), 1);
    }
}

TEST_F(SimulatorLinkTest, CommandRoundTripAndRestart) {
    Simulator base({"--restart-seconds", "2"});
    ASSERT_NE(base.Port(), 0) << "simulator did not start";
    devtest::BaseAddressOverride address(base.Port());
    ASSERT_EQ(qln.SetAccount("Admin", ""), 1);
    ASSERT_EQ(vxt.TelnetOpen(), 1);

    // Eight characters and the CR make 9 bytes.
    ASSERT_EQ(qln.SendBuffer("show sys\r", 9), 9);
    const std::string reply = qln.ReadUntil("\r\n>");
    // Searching backwards from position 0 can match only at the start, so the reply must begin
    // with the echoed command.
    EXPECT_EQ(reply.rfind("show sys\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("MODE"), std::string::npos) << reply;

    ASSERT_EQ(vxt.Reboot(), 1);
    // The wizard's restart wait: poll every 100 ms, up to 120 s.
    bool sawRestarting = false, back = false;
    const uint32_t start = platform::TickCount();
    while (!back && platform::TickCount() - start < 120000) {
        // Nonzero means the base is not back yet. The restart is set to 2 seconds, so the loop
        // should end long before its limit.
        if (vxt.GetInfo(4) != 0) {
            sawRestarting = true;
            platform::SleepMs(100);
        } else {
            back = true;
        }
    }
    EXPECT_TRUE(sawRestarting) << "the first polls must see the base going down";
    ASSERT_TRUE(back);
    EXPECT_EQ(vxt.GetInfo(4), 0);
    // The session opened before the restart is closed first, so that the next open makes a new
    // login.
    vxt.TelnetClose();
    EXPECT_EQ(vxt.TelnetOpen(), 1) << "the base takes logins again once VxtGetInfo(4) said so";
}

}  // namespace
