// The application shell in the headless front-end: a fresh application and wizard
// record per test, a test clock (pauses cost nothing), and a private configuration
// directory for the instance lock and the stored values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PageFrame.h"
#include "app/Parent.h"
#include "state/WizardState.h"
#include "ui/headless/HeadlessFrontEnd.h"

// The test clock: TickCount reads it, every sleep advances it.
extern uint32_t testNow;
extern uint32_t testSleptMs;

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the whole program with these arguments (argument 0 first).
    int Run(std::vector<std::string> args);
    std::vector<std::string> MessageTexts() const;
    std::filesystem::path TempDir() const { return tempDir_; }

    ui::headless::HeadlessFrontEnd front;

private:
    std::filesystem::path tempDir_;
    std::filesystem::path savedCurrentDir_;
};
