// The service account written into a VARNOX.INI by the installers: only the two keys of
// [VARNOX] change, whatever the administrator put around them.
#include <gtest/gtest.h>

#include <string>

#include "ProfileAccount.h"
#include "common/AccountScramble.h"

namespace {

// The values only look scrambled. WithServiceAccount writes them as given, which keeps the
// expected texts readable.
const devlibs::ServiceAccount kScrambled{"~ID", "~PW"};

// Both texts are whole files, so a change to any other line fails the comparison too.
struct IniCase {
    const char* what;
    std::string before;
    std::string after;
};

// A replaced key gets the standard spelling without spaces around "=", while the section header
// keeps its own case. Added lines use the line end the file already has, or LF in an empty file. A
// last line without a line end gets one first, so "ServicePassword=~OLD" at the end of the text
// becomes a full line before ServiceId follows.
TEST(ProfileAccountTest, SetsOnlyTheAccountKeys) {
    const IniCase cases[] = {
        {"empty keys of the sample filled in, comments and profiles kept",
         "; sample\n[VARNOX]\nServiceId=\nServicePassword=\n\n[Flets ADSL]\nSysMode=PPPoE\n",
         "; sample\n[VARNOX]\nServiceId=~ID\nServicePassword=~PW\n\n[Flets ADSL]\nSysMode=PPPoE\n"},
        {"an earlier account replaced, names matched without case, CR LF kept",
         "[varnox]\r\nserviceid = ~OLD\r\nSERVICEPASSWORD=~OLD\r\n",
         "[varnox]\r\nServiceId=~ID\r\nServicePassword=~PW\r\n"},
        {"missing keys added after the section's last line, before its blank lines",
         "[VARNOX]\nOther=1\n\n[eAccess PPPoA]\nUpVCI=32\n",
         "[VARNOX]\nOther=1\nServiceId=~ID\nServicePassword=~PW\n\n[eAccess PPPoA]\nUpVCI=32\n"},
        {"one key present, the other added", "[VARNOX]\nServicePassword=~OLD",
         "[VARNOX]\nServicePassword=~PW\nServiceId=~ID\n"},
        {"no section: added at the end", "[Flets ADSL]\r\nSysMode=PPPoE",
         "[Flets ADSL]\r\nSysMode=PPPoE\r\n[VARNOX]\r\nServiceId=~ID\r\nServicePassword=~PW\r\n"},
        {"an empty file", "", "[VARNOX]\nServiceId=~ID\nServicePassword=~PW\n"},
        {"a key of another section is not touched, Shift-JIS bytes kept",
         "[\x83\x74\x83\x8c\x83\x62\x83\x63]\nServiceId=mine\n[VARNOX]\nServiceId=\n",
         "[\x83\x74\x83\x8c\x83\x62\x83\x63]\nServiceId=mine\n[VARNOX]\nServiceId=~ID\nServicePassword=~PW\n"},
    };
    for (const IniCase& c : cases) {
        EXPECT_EQ(devlibs::WithServiceAccount(c.before, kScrambled), c.after) << c.what;
    }
}

TEST(ProfileAccountTest, ScramblesBothHalvesOrRefuses) {
    devlibs::ServiceAccount scrambled;
    std::string why;
    ASSERT_TRUE(devlibs::ScrambleServiceAccount({"svc", "svcpw1"}, &scrambled, &why)) << why;
    std::string plain;
    ASSERT_TRUE(devlibs::Unscramble(scrambled.id, &plain));
    EXPECT_EQ(plain, "svc");
    ASSERT_TRUE(devlibs::Unscramble(scrambled.password, &plain));
    EXPECT_EQ(plain, "svcpw1");

    // The scrambled form is taken as it is.
    devlibs::ServiceAccount again;
    // Without this rule, an account that is already scrambled would be scrambled a second time and
    // no longer give back "svc".
    ASSERT_TRUE(devlibs::ScrambleServiceAccount(scrambled, &again, &why)) << why;
    EXPECT_EQ(again.id, scrambled.id);
    EXPECT_EQ(again.password, scrambled.password);

    // Both halves must be present and valid. "123456789" is one character too long, and "~" is the
    // scrambled form of an empty text, so it is refused just like "".
    const devlibs::ServiceAccount refused[] = {
        {"", "pw"}, {"svc", ""}, {"svc", "123456789"}, {"s v", "pw"}, {"~", "pw"}, {"svc", "~!!"}};
    for (const auto& account : refused) {
        // Cleared so that the message of an earlier case cannot satisfy the check below.
        why.clear();
        EXPECT_FALSE(devlibs::ScrambleServiceAccount(account, &scrambled, &why)) << account.id << ":" << account.password;
        EXPECT_NE(why.find("1 to 8 characters"), std::string::npos) << why;
    }
}

}  // namespace
