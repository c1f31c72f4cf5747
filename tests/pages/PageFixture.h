// The wizard's pages in the headless front-end, with a fresh application and wizard
// state per test and a test clock, so the frame's pauses cost nothing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/PageFrame.h"
#include "state/WizardState.h"
#include "support/TempDir.h"
#include "ui/headless/HeadlessFrontEnd.h"

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new run: no pages, the application and the wizard state as at start.
    void Restart();

    // The message boxes shown so far, as (text) only.
    std::vector<std::string> MessageTexts() const;
    // The one message box shown; fails the test when there was not exactly one.
    ui::headless::MessageBoxRecord OnlyMessage() const;
    // Makes the page as the previous page's Next would, and shows it.
    template <class Page>
    Page& Open(Page*& slot) {
        Page& page = EnsurePage(slot);
        page.Show();
        return page;
    }
    // A fresh directory, removed after the test.
    std::filesystem::path TempDir();

    ui::headless::HeadlessFrontEnd front;

private:
    std::unique_ptr<support::TempDir> tempDir_;
};

// The control of the page that will hold the keyboard focus.
inline bool HasFocus(const ui::Form& page, const ui::Control& control) { return page.ActiveControl() == &control; }
