// Each test gets a fresh application with the headless front-end installed.
#pragma once

#include <gtest/gtest.h>

#include "ui/Ui.h"
#include "ui/headless/HeadlessFrontEnd.h"

namespace uitest {

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { user.Install(); }
    void TearDown() override { ui::App().Reset(); }

    // A form built from a compiled-in layout, owned by the application.
    ui::Form& Build(const char* layout) {
        auto& form = ui::App().CreateForm<ui::Form>(layout);
        std::string error;
        EXPECT_TRUE(ui::BuildForm(form, layout, &error)) << error;
        return form;
    }

    ui::headless::HeadlessFrontEnd user;
};

}  // namespace uitest
