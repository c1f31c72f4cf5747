// The application shell in the headless front-end: a fresh application and wizard
// record per test, a test clock that only the sleeps move (pauses cost nothing:
// support::testclock::InstallManual), and a private configuration directory for the
// instance lock and the stored values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/PageFrame.h"
#include "app/Parent.h"
#include "state/WizardState.h"
#include "support/TempDir.h"
#include "ui/headless/HeadlessFrontEnd.h"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the whole program with these arguments (argument 0 first).
    int Run(std::vector<std::string> args);
    std::vector<std::string> MessageTexts() const;
    std::filesystem::path TempDir() const { return tempDir_->Path(); }

    ui::headless::HeadlessFrontEnd front;

private:
    std::unique_ptr<support::TempDir> tempDir_;
    std::filesystem::path savedCurrentDir_;
};
