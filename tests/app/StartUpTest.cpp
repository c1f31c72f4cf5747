// Start-up that cannot go on, and the single running copy. This executable lives apart
// from the run-time libraries, so a program directory without them really has none.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "AppFixture.h"
#include "app/Splash.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "pages/Start.h"
#include "support/BuildPaths.h"
#include "platform/Platform.h"
#include "ui/Application.h"

namespace {

using StartUpTest = AppFixture;

TEST_F(StartUpTest, MissingDeviceLibraryStopsWithItsMessageWhileBusy) {
    bool busyDuringMessage = false;
    front.OnMessageBox = [&](const ui::headless::MessageBoxRecord&) {
        busyDuringMessage = frmSplash != nullptr;
        return ui::ModalResult::Ok;
    };
    EXPECT_EQ(Run({(TempDir() / "vxsyswiz").string(), "/debug"}), 0);
    ASSERT_EQ(front.MessageBoxes().size(), 1u);
    const auto& box = front.MessageBoxes()[0];
    EXPECT_EQ(box.Text, "QLNSYS.dllのロードに失敗しました。実行を中止します。");
    EXPECT_EQ(box.Caption, AppStrings[AppTitle]);
    EXPECT_EQ(box.Icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(busyDuringMessage);
    EXPECT_EQ(frmSplash, nullptr);
    EXPECT_EQ(frmStart, nullptr);  // no page was made
    EXPECT_EQ(ui::App().GetCursor(), ui::Cursor::Arrow);
    EXPECT_FALSE(std::filesystem::exists(TempDir() / "VxSysWiz.log"));  // options come later
}

#ifdef VARNOX_BIN_DIR
// The device library is there, the status library is not: the stop unloads the first.
TEST_F(StartUpTest, MissingStatusLibraryUnloadsTheDeviceLibrary) {
    const std::filesystem::path bin = support::BuildPath(VARNOX_BIN_DIR);
    const std::string device = platform::NativeLibraryName(AppStrings[AppDeviceLibrary]);
    std::filesystem::copy_file(bin / device, TempDir() / device);
    EXPECT_EQ(Run({(TempDir() / "vxsyswiz").string()}), 0);
    ASSERT_EQ(front.MessageBoxes().size(), 1u);
    EXPECT_EQ(front.MessageBoxes()[0].Text, "VxStat.dllのロードに失敗しました。実行を中止します。");
    EXPECT_EQ(LinkTransport().Device(&DeviceLibraryEntries::QlnGetOsVersion), 0);  // the unbound stub: nothing left loaded
    EXPECT_EQ(frmStart, nullptr);
}

// An exception that ends the run once both libraries are bound (the front-end failing)
// leaves nothing bound: the run's end unbinds whatever ended it.
TEST_F(StartUpTest, ExceptionEndingTheRunUnbindsTheLibraries) {
    const std::filesystem::path bin = support::BuildPath(VARNOX_BIN_DIR);
    for (const char* library : {AppStrings[AppDeviceLibrary], AppStrings[AppStatusLibrary]}) {
        const std::string file = platform::NativeLibraryName(library);
        std::filesystem::copy_file(bin / file, TempDir() / file);
    }
    bool thrown = false;
    front.OnIdle = [&]() -> bool {
        if (thrown || LinkTransport().Device(&DeviceLibraryEntries::QlnGetOsVersion) == 0) return false;
        thrown = true;
        throw std::runtime_error("display connection lost");
    };
    testing::internal::CaptureStderr();
    const int exit = Run({(TempDir() / "vxsyswiz").string()});
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(thrown);
    EXPECT_EQ(exit, WizardFailed);
    EXPECT_EQ(LinkTransport().Device(&DeviceLibraryEntries::QlnGetOsVersion), 0) << "the device library is left bound";
}
#endif

// The front-end failing while the start-up processes messages (here: at the busy
// window's first update) is no handler's exception: the program ends, with the reason in
// the error box and on standard error, and an exit code that is not success.
TEST_F(StartUpTest, ExceptionEscapingTheStartUpEndsWithTheReasonAndCodeThree) {
    front.OnPump = [] { throw std::runtime_error("display connection lost"); };
    testing::internal::CaptureStderr();
    const int exit = Run({(TempDir() / "vxsyswiz").string()});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, WizardFailed);
    EXPECT_NE(err.find(": display connection lost\n"), std::string::npos) << err;
    ASSERT_EQ(front.MessageBoxes().size(), 1u);
    EXPECT_EQ(front.MessageBoxes()[0].Text, "display connection lost");
    EXPECT_EQ(front.MessageBoxes()[0].Icon, ui::MsgIcon::Error);
}

TEST_F(StartUpTest, SecondCopyTellsTheUserAndEndsWithCodeOne) {
    platform::InstanceLock* first = platform::AcquireInstanceLock(InstanceMutexName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Run({(TempDir() / "vxsyswiz").string()}), 1);
    platform::ReleaseInstanceLock(first);
    ASSERT_EQ(front.MessageBoxes().size(), 1u);
    const auto& box = front.MessageBoxes()[0];
    EXPECT_EQ(box.Text, "VARNOXベース基本設定ウィザードは現在実行中です。");
    EXPECT_EQ(box.Caption, AppStrings[AppTitle]);
    EXPECT_EQ(box.Icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(ui::App().Forms().empty());  // no window at all
}

// The front-end failing at the second copy's message, before any loop runs: no exception
// leaves the wizard; the reason goes to standard error and the code is not success.
TEST_F(StartUpTest, FrontEndFailingAtTheSecondCopysMessageEndsWithTheReasonAndCodeThree) {
    platform::InstanceLock* first = platform::AcquireInstanceLock(InstanceMutexName);
    ASSERT_NE(first, nullptr);
    front.OnMessageBox = [](const ui::headless::MessageBoxRecord&) -> ui::ModalResult {
        throw std::runtime_error("display connection lost");
    };
    testing::internal::CaptureStderr();
    int exit = -1;
    EXPECT_NO_THROW(exit = Run({(TempDir() / "vxsyswiz").string()}));
    const std::string err = testing::internal::GetCapturedStderr();
    platform::ReleaseInstanceLock(first);
    EXPECT_EQ(exit, WizardFailed);
    EXPECT_NE(err.find(": display connection lost\n"), std::string::npos) << err;
    EXPECT_TRUE(ui::App().Forms().empty());
}

}  // namespace
