// The scrambled account form, the account rules of the device library, and the table
// of system codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DeviceLibraries.h"
#include "LoginAccount.h"
#include "OsVersion.h"
#include "common/AccountScramble.h"

namespace {

// The empty text belongs here: it scrambles to the lone marker "~" and must come back as "". Each
// other text grows by exactly that one marker character, so "Admin" with 5 characters becomes 6.
TEST(AccountScramble, RoundTripsAndStaysIniSafe) {
    for (const std::string plain : {"", "a", "svc", "Admin", "zz-__-99", "AAAAAAAA", "Ab3-x_Q9Zk"}) {
        std::string scrambled, back;
        ASSERT_TRUE(devlibs::Scramble(plain, &scrambled)) << plain;
        EXPECT_EQ(scrambled.size(), plain.size() + 1);
        EXPECT_EQ(scrambled.front(), '~');
        // These characters would be taken as quoting, comments, separators or section brackets in
        // an INI line, so the value could not be read back whole.
        EXPECT_EQ(scrambled.find_first_of(" \t\"';=[]#"), std::string::npos) << scrambled;
        // For the empty text nothing follows the marker, so the rest equals the plain text and the
        // comparison would fail.
        if (!plain.empty()) {
            EXPECT_NE(scrambled.substr(1), plain);
        }
        ASSERT_TRUE(devlibs::Unscramble(scrambled, &back));
        EXPECT_EQ(back, plain);
    }
    // Equal characters do not show through as equal characters.
    std::string scrambled;
    ASSERT_TRUE(devlibs::Scramble("aaaaaaaa", &scrambled));
    // The search starts at index 1, behind the marker, and looks for a character that differs from
    // the first scrambled one. npos would mean that all eight came out the same.
    EXPECT_NE(scrambled.find_first_not_of(scrambled[1], 1), std::string::npos);
}

TEST(AccountScramble, RejectsWhatItCannotCarry) {
    std::string out;
    for (const char* bad : {"a b", "pass;", "x=y", "日本"}) EXPECT_FALSE(devlibs::Scramble(bad, &out)) << bad;
    // The first two lack the leading "~"; the last two have it but carry a space or "=", which
    // scrambled text never holds.
    for (const char* bad : {"", "abc", "~a b", "~ab=c"}) EXPECT_FALSE(devlibs::Unscramble(bad, &out)) << bad;
}

TEST(LoginAccount, AcceptsPlainAndScrambledAndRefusesUnsafeTexts) {
    std::string id, pw;
    ASSERT_TRUE(devlibs::Scramble("svc", &id));
    ASSERT_TRUE(devlibs::Scramble("s3cret", &pw));

    qlnsys::LoginAccount account;
    ASSERT_TRUE(account.Set(id.c_str(), pw.c_str()));
    EXPECT_EQ(account.Id(), "svc");
    EXPECT_EQ(account.Password(), "s3cret");
    // Eight stars stand for a password of six characters, so the mask does not give away the
    // length. An empty password gives an empty mask.
    EXPECT_EQ(account.MaskedPassword(), "********");

    ASSERT_TRUE(account.Set("Admin", ""));
    EXPECT_EQ(account.Password(), "");
    EXPECT_EQ(account.MaskedPassword(), "");

    const std::string tooLong(128, 'a');
    struct {
        const char* id;
        const char* pw;
    } refused[] = {{nullptr, ""}, {"Admin", nullptr}, {"", "x"}, {"Admin\rsys name x", ""},
                   {"Admin", "pw\r\nreboot"}, {"~a b", ""}, {tooLong.c_str(), ""}};
    // The account still holds "Admin" from the last accepted call, and no refusal in the loop may
    // change that. A CR inside an ID or password matters because it would end the line at the
    // login prompt and leave the rest to be read as further input.
    for (const auto& r : refused) {
        EXPECT_FALSE(account.Set(r.id, r.pw));
        EXPECT_EQ(account.Id(), "Admin") << "a refused account must leave the previous one";
    }
}

// Version numbers alone do not decide every case. 4.0 is Windows 95 or NT depending on the last
// field, and 10.0 is Windows 10 at build 19045 but Windows 11 at build 22631.
TEST(OsVersion, WindowsVersionsMapToDocumentedCodes) {
    struct {
        qlnsys::WindowsVersion v;
        int code;
    } cases[] = {
        {{4, 0, 950, true}, QLN_OS_WIN95},   {{4, 10, 1998, true}, QLN_OS_WIN98},  {{4, 90, 3000, true}, QLN_OS_WINME},
        {{3, 51, 1057, false}, QLN_OS_UNSUPPORTED}, {{4, 0, 1381, false}, QLN_OS_WINNT},
        {{5, 0, 2195, false}, QLN_OS_WIN2000}, {{5, 1, 2600, false}, QLN_OS_WINXP}, {{6, 0, 6002, false}, QLN_OS_VISTA},
        {{6, 1, 7601, false}, QLN_OS_WIN7},  {{6, 3, 9600, false}, QLN_OS_WIN8},   {{10, 0, 19045, false}, QLN_OS_WIN10},
        {{10, 0, 22631, false}, QLN_OS_WIN11}, {{11, 0, 30000, false}, QLN_OS_WIN11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qlnsys::OsCodeForWindows(c.v), c.code) << c.v.major << "." << c.v.minor << "." << c.v.build;
    }
}

}  // namespace
