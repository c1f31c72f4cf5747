// VxStat loaded by file name: values kept per user across a reload, the exports the
// wizard binds but never calls, and the shell opened through the QLNSYS the caller
// loaded and set up.
#include <gtest/gtest.h>

#include <filesystem>

#include "LibraryHarness.h"

namespace {

namespace fs = std::filesystem;
using devtest::ScriptedServer;

class VxStatTest : public testing::Test {
protected:
    void SetUp() override {
        configDir = fs::temp_directory_path() / ("varnox-vxstat-" + std::to_string(platform::TickCount()) + "-" +
                                                 std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(configDir);
        devlibs::SetEnvVar("VARNOX_CONFIG_DIR", configDir.string().c_str());
        devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", nullptr);
        devlibs::SetEnvVar("VARNOX_BASE_PORT", nullptr);
        ASSERT_TRUE(qln.Load());
        ASSERT_TRUE(vxt.Load());
    }
    void TearDown() override {
        // The wizard's order: the device library first.
        qln.Unload();
        vxt.Unload();
        devlibs::SetEnvVar("VARNOX_CONFIG_DIR", nullptr);
        std::error_code ignored;
        fs::remove_all(configDir, ignored);
    }

    fs::path configDir;
    devtest::Qlnsys qln;
    devtest::VxStat vxt;
};

TEST_F(VxStatTest, ValuesSurviveAReload) {
    // Windows keeps these in the (wine) user's registry, shared with other tests: use
    // indexes the wizard does not, and put back what was there.
    const int oldProgress5 = vxt.GetProgress(5), oldAppInfo5 = vxt.GetAppInfo(5), oldProgress15 = vxt.GetProgress(15);
    ASSERT_EQ(vxt.SetProgress(5, 65535), 1);
    ASSERT_EQ(vxt.SetAppInfo(5, 2), 1);
    ASSERT_EQ(vxt.SetProgress(15, -7), 1);
    vxt.Unload();
    ASSERT_TRUE(vxt.Load());
    EXPECT_EQ(vxt.GetProgress(5), 65535);
    EXPECT_EQ(vxt.GetAppInfo(5), 2);
    EXPECT_EQ(vxt.GetProgress(15), -7);
    EXPECT_EQ(vxt.SetProgress(16, 1), 0);
    EXPECT_EQ(vxt.SetAppInfo(-1, 1), 0);
    EXPECT_EQ(vxt.GetProgress(16), 0);
    vxt.SetProgress(5, oldProgress5);
    vxt.SetAppInfo(5, oldAppInfo5);
    vxt.SetProgress(15, oldProgress15);
}

TEST_F(VxStatTest, ValuesNeverStoredReadAsZero) {
    // Only meaningful where the store is the fresh directory of this test.
    if (platform::UserConfigDir().empty()) GTEST_SKIP() << "the registry is shared; nothing is known to be unset";
    EXPECT_EQ(vxt.GetProgress(3), 0);
    EXPECT_EQ(vxt.GetAppInfo(3), 0);
}

TEST_F(VxStatTest, ExportsTheWizardNeverCallsAnswerSensibly) {
    EXPECT_EQ(vxt.CheckDriver(), 1);
    EXPECT_NE(vxt.GetCaps(), 0);
    EXPECT_EQ(vxt.GetEntries(), 16);
    EXPECT_EQ(vxt.GetMode(), 0);
    char buf[8] = {};
    EXPECT_EQ(vxt.GetString(0, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "1.0");
    EXPECT_EQ(vxt.GetString(0, buf, 3), -1);
    EXPECT_EQ(vxt.GetString(1, buf, sizeof buf), -1);
    // Nothing open, nothing restarting.
    EXPECT_EQ(vxt.GetInfo(4), 0);
    EXPECT_EQ(vxt.Reboot(), 0);
    EXPECT_EQ(vxt.TelnetClose(), 1);
    const int open = vxt.TelnetOpen();
    EXPECT_TRUE(open != 1 && open != 2 && open != -4) << "no address known: a plain failure, got " << open;
}

TEST_F(VxStatTest, OpensTheShellOfTheLoadedDeviceLibrary) {
    ScriptedServer server([](ScriptedServer& s) {
        s.Send("login: ");
        s.WaitFor("\r");
        s.Send("Password: ");
        s.WaitFor("\r");
        s.Send("\r\n>");
        s.WaitFor("\r");
        s.Send("echo\r\n>");
    });
    qln.SetIPAddress("127.0.0.1");
    devtest::BaseAddressOverride base(server.Port());
    ASSERT_EQ(qln.SetAccount("svc", "pw"), 1);
    ASSERT_EQ(vxt.TelnetOpen(), 1);
    EXPECT_EQ(vxt.GetMode(), 1);
    // The wizard talks over the connection VxStat opened, through QLNSYS.
    ASSERT_EQ(qln.SendBuffer("echo\r", 5), 5);
    EXPECT_EQ(qln.ReadUntil("\r\n>"), "echo\r\n>");
    EXPECT_EQ(vxt.TelnetClose(), 1);
    EXPECT_EQ(vxt.GetMode(), 0);
    char c = 0;
    EXPECT_EQ(qln.RecvBuffer(&c, 1), -1) << "closing through VxStat closes the device library's connection";
    server.Join();
    EXPECT_NE(server.received.find(std::string("svc\r\0", 5)), std::string::npos);
}

}  // namespace
