#include "PageFixture.h"

#include <cstdint>
#include <random>
#include <system_error>

#include "platform/Platform.h"

namespace {

uint32_t testNow = 0;
uint32_t TestTick() { return testNow; }
void TestSleep(uint32_t ms) { testNow += ms; }

}  // namespace

void PageFixture::SetUp() {
    front.Install();
    platform::SetClockForTesting(TestTick, TestSleep);
    Restart();
}

void PageFixture::Restart() {
    front.ClearScript();
    ForgetPages();
    ui::App().Reset();
    BaseOperation::Reset();
    ResetWizardState();
    ui::App().SetTitle(AppStrings[AppTitle]);
    // Page tests never talk to a base unless they say so.
    WizardState.NoDeviceMode = 1;
}

void PageFixture::TearDown() {
    ForgetPages();
    ui::App().Reset();
    BaseOperation::Reset();
    platform::SetClockForTesting(nullptr, nullptr);
    if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_);
}

std::vector<std::string> PageFixture::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : front.MessageBoxes()) texts.push_back(box.Text);
    return texts;
}

ui::headless::MessageBoxRecord PageFixture::OnlyMessage() const {
    const auto& boxes = front.MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(MessageTexts());
    return boxes.empty() ? ui::headless::MessageBoxRecord{} : boxes.back();
}

std::filesystem::path PageFixture::TempDir() {
    if (tempDir_.empty()) {
        std::random_device random;
        for (int tries = 0; tries < 10 && tempDir_.empty(); ++tries) {
            auto dir = std::filesystem::temp_directory_path() / ("varnox-pages-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(dir, error)) tempDir_ = dir;
        }
        EXPECT_FALSE(tempDir_.empty()) << "cannot make a temporary directory";
    }
    return tempDir_;
}
