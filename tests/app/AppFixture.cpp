#include "AppFixture.h"

#include <random>
#include <system_error>

#include "common/Environment.h"
#include "link/Binding.h"
#include "pages/Start.h"
#include "platform/Platform.h"
#include "ui/Application.h"

uint32_t testNow = 0;
uint32_t testSleptMs = 0;

namespace {

uint32_t TestTick() { return testNow; }
void TestSleep(uint32_t ms) {
    testNow += ms;
    testSleptMs += ms;
}

std::filesystem::path MakeTempDir() {
    std::random_device random;
    for (int tries = 0; tries < 10; ++tries) {
        auto dir = std::filesystem::temp_directory_path() / ("varnox-app-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(dir, error)) return dir;
    }
    return {};
}

}  // namespace

void AppFixture::SetUp() {
    tempDir_ = MakeTempDir();
    ASSERT_FALSE(tempDir_.empty());
    savedCurrentDir_ = std::filesystem::current_path();
    devlibs::SetEnvVar("VARNOX_CONFIG_DIR", (tempDir_ / "config").string().c_str());
    front.Install();
    testNow = 0;
    testSleptMs = 0;
    platform::SetClockForTesting(TestTick, TestSleep);
    ResetApplicationShell();
    ui::App().SetTitle(AppStrings[AppTitle]);
}

void AppFixture::TearDown() {
    BindDeviceLibrary(0);
    BindStatusLibrary(0);
    ResetApplicationShell();
    front.ClearScript();
    platform::SetClockForTesting(nullptr, nullptr);
    std::filesystem::current_path(savedCurrentDir_);
    devlibs::SetEnvVar("VARNOX_CONFIG_DIR", nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(tempDir_, ignored);
}

int AppFixture::Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return RunWizard(static_cast<int>(args.size()), argv.data(), front, &StartPage);
}

std::vector<std::string> AppFixture::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : front.MessageBoxes()) texts.push_back(box.Text);
    return texts;
}
