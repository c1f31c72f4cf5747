// A fresh directory per test holding the profile file, with WizardState.IniPath set to
// it and VARNOX.INI written from the text a test gives.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "state/WizardState.h"
#include "support/TempDir.h"

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWizardState();
        dir_ = std::make_unique<support::TempDir>("varnox-store");
        CopyText(WizardState.IniPath, dir_->File(AppStrings[AppIniFile]).c_str());
    }
    void TearDown() override {
        dir_.reset();
        ResetWizardState();
    }
    void WriteIni(const std::string& text) const {
        std::ofstream out(WizardState.IniPath, std::ios::binary);
        out << text;
    }

    std::unique_ptr<support::TempDir> dir_;
};
