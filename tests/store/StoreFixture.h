// A fresh directory per test holding the profile file, with WizardState.IniPath set to
// it and VARNOX.INI written from the text a test gives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "state/WizardState.h"

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWizardState();
        // Unique per process: the same tests may run at once from several build trees.
        dir_ = std::filesystem::temp_directory_path() /
               ("varnox-store-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
        CopyText(WizardState.IniPath, (dir_ / AppStrings[AppIniFile]).string().c_str());
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        ResetWizardState();
    }
    void WriteIni(const std::string& text) const {
        std::ofstream out(WizardState.IniPath, std::ios::binary);
        out << text;
    }

    std::filesystem::path dir_;
};
