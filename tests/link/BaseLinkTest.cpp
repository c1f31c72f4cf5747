// The base's setting operations refuse to send what the base must not get: a text cut
// to fit the line (a password or a name cut short would be taken as given), a mode the
// base has no command for, a name that would break the command line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FakeBase.h"
#include "link/BaseLink.h"

namespace {

class BaseLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Install();
        // A base that takes every command.
        fake::SetResponder([](const std::string& line) {
            return fake::Script{{0, line.substr(0, line.size() - 1) + "\r\n>"}};
        });
    }
    void TearDown() override { fake::Uninstall(); }

    BaseLink base;
};

TEST_F(BaseLinkTest, WhatCannotBeSentWholeIsNotSent) {
    // "sys name " + name fills the 320-byte line with the terminator at 310 bytes of name.
    const std::string longestName(310, 'n');
    const std::string longPassword(156, 'p');  // "admin ," + 2 x 156 + "," = 320 bytes
    struct Case {
        const char* name;
        std::function<bool(BaseLink&)> operation;
        bool sent;
    };
    const Case cases[] = {
        {"longest name that fits", [&](BaseLink& b) { return b.SetDeviceName(longestName.c_str()); }, true},
        {"one byte longer", [&](BaseLink& b) { return b.SetDeviceName((longestName + "n").c_str()); }, false},
        {"password that does not fit", [&](BaseLink& b) { return b.SetAdminPassword("", longPassword.c_str()); }, false},
        {"password one byte shorter", [&](BaseLink& b) { return b.SetAdminPassword("", longPassword.substr(1).c_str()); }, true},
        {"mode without a command", [](BaseLink& b) { return b.SetOperationMode(5, false); }, false},
        {"negative mode", [](BaseLink& b) { return b.SetWanEntry(-1); }, false},
        {"ATM name with a tab", [](BaseLink& b) { return b.SetAtmName("eAccess\tPPPoE"); }, false},
        {"ATM name with DEL", [](BaseLink& b) { return b.SetAtmName("eAccess\x7f"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = fake::SentLines().size();
        EXPECT_EQ(c.operation(base), c.sent);
        EXPECT_EQ(fake::SentLines().size(), before + (c.sent ? 1 : 0));
    }
}

}  // namespace
