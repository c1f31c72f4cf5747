/*
 * Puts process-wide state in place before a test and takes it back afterwards, since the wizard
 * runs inside the test's own process and leftovers would reach the next test.
 */
#include "AppFixture.h"

#include "common/Environment.h"
#include "link/Binding.h"
#include "pages/Start.h"
#include "platform/Platform.h"
#include "support/TestClock.h"
#include "ui/Application.h"

void AppFixture::SetUp() {
    tempDir_ = std::make_unique<support::TempDir>("varnox-app");
    // Taken before the test body can change directory; TearDown goes back to it.
    savedCurrentDir_ = std::filesystem::current_path();
    devlibs::SetEnvVar("VARNOX_CONFIG_DIR", (TempDir() / "config").string().c_str());
    front.Install();
    support::testclock::InstallManual();
    ResetApplicationShell();
    ui::App().SetTitle(AppStrings[AppTitle]);
}

void AppFixture::TearDown() {
    BindDeviceLibrary(0);
    BindStatusLibrary(0);
    ResetApplicationShell();
    front.ClearScript();
    support::testclock::Remove();
    // Must come before the reset below, which gives up the temporary directory: a test may have
    // made it the current one.
    std::filesystem::current_path(savedCurrentDir_);
    devlibs::SetEnvVar("VARNOX_CONFIG_DIR", nullptr);
    tempDir_.reset();
}

int AppFixture::Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    // These point into args, this function's own copy, so they stay valid until RunWizard returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    // Ends the array as main's argv does, uncounted: one argument gives a count of 1 and two
    // pointers.
    argv.push_back(nullptr);
    return RunWizard(static_cast<int>(args.size()), argv.data(), front, &StartPage);
}

std::vector<std::string> AppFixture::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : front.MessageBoxes()) texts.push_back(box.Text);
    return texts;
}
