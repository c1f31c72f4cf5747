/*
 * Gives each page test a known start by resetting the pages, the application, the base operation
 * and the wizard state, and clears up afterwards.
 */
#include "PageFixture.h"

#include "support/TestClock.h"

void PageFixture::SetUp() {
    front.Install();
    support::testclock::InstallManual();
    Restart();
}

void PageFixture::Restart() {
    front.ClearScript();
    ForgetPages();
    ui::App().Reset();
    BaseOperation::Reset();
    ResetWizardState();
    // The title and NoDeviceMode are set after the resets, which would otherwise undo them.
    ui::App().SetTitle(AppStrings[AppTitle]);
    // Page tests never talk to a base unless they say so.
    WizardState.NoDeviceMode = 1;
}

void PageFixture::TearDown() {
    ForgetPages();
    ui::App().Reset();
    BaseOperation::Reset();
    support::testclock::Remove();
    tempDir_.reset();
}

std::vector<std::string> PageFixture::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : front.MessageBoxes()) texts.push_back(box.Text);
    return texts;
}

ui::headless::MessageBoxRecord PageFixture::OnlyMessage() const {
    const auto& boxes = front.MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(MessageTexts());
    // EXPECT_EQ does not stop the test, so an empty list yields a blank record; back() must not be
    // called on it.
    return boxes.empty() ? ui::headless::MessageBoxRecord{} : boxes.back();
}

std::filesystem::path PageFixture::TempDir() {
    // Made on first use; later calls in the same test get the same directory.
    if (!tempDir_) tempDir_ = std::make_unique<support::TempDir>("varnox-pages");
    return tempDir_->Path();
}
