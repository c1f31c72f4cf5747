#include <gtest/gtest.h>

#include <filesystem>

#include "FakeBase.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "state/WizardState.h"
#include "support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;

// Runs the test in a directory holding one of the stand-in libraries; the loader looks
// in the current directory first.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Install();
        previous = fs::current_path();
    }
    void TearDown() override {
        BindDeviceLibrary(0);
        fs::current_path(previous);
        fake::Uninstall();
    }
    void EnterLibraryDir(const char* kind) {
        fs::path dir = support::BuildPath(FAKE_LIBRARY_DIR) / kind;
        fs::remove(dir / "quit-called");
        fs::current_path(dir);
    }
    fs::path previous;
};

TEST_F(BindingTest, MissingExportLeavesNothingBound) {
    EnterLibraryDir("partial");
    EXPECT_EQ(BindDeviceLibrary(1), 0);
    EXPECT_EQ(LinkTransport().Device(&DeviceLibraryEntries::QlnGetOsVersion), 0);  // still the unbound stubs
    EXPECT_EQ(BindDeviceLibrary(0), 1);
    EXPECT_FALSE(fs::exists("quit-called"));
}

TEST_F(BindingTest, UnloadQuitsPausesAndForgetsTheEntries) {
    EnterLibraryDir("full");
    ASSERT_EQ(BindDeviceLibrary(1), 1);
    EXPECT_EQ(LinkTransport().Device(&DeviceLibraryEntries::QlnGetOsVersion), 42);
    uint32_t start = fake::Now();
    EXPECT_EQ(BindDeviceLibrary(0), 1);
    EXPECT_TRUE(fs::exists("quit-called"));
    EXPECT_GE(fake::Now() - start, 500u);
    EXPECT_EQ(LinkTransport().Device(&DeviceLibraryEntries::QlnGetOsVersion), 0);
}

// The stand-in has no waiting receive: the channel's waits go to its plain receive.
TEST_F(BindingTest, LibraryWithoutTheWaitingReceiveIsReadThroughItsPlainOne) {
    EnterLibraryDir("full");
    ASSERT_EQ(BindDeviceLibrary(1), 1);
    char c = 0;
    EXPECT_EQ(LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_RecvBufferWait, &c, 1, 1000), -1);
    EXPECT_EQ(BindDeviceLibrary(0), 1);
    EXPECT_EQ(LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_RecvBufferWait, &c, 1, 1000), 0) << "unbound again";
}

}  // namespace
