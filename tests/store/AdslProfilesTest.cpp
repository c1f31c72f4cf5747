#include "store/AdslProfiles.h"

#include <string>

#include "StoreFixture.h"

namespace {

using AdslProfilesTest = StoreTest;

const AdslProfile& Profile(int i) { return WizardState.AdslProfiles[i]; }

TEST_F(AdslProfilesTest, ReadsProfilesInFileOrderSkippingOwnSection) {
    WriteIni(
        "[Varnox]\r\nServiceId=abc\r\n"
        "[ProvA]\r\nName=Provider A\r\nSysMode=PPPoA\r\nCapsule=llc\r\nUpVCI=35\r\nUpVPI=8\r\n"
        "[ProvB]\r\nSysMode=pppoe\r\nCapsule=VC\r\nUpVCI=32\r\nUpVPI=0\r\n"
        "[ProvC]\r\nName=\r\nSysMode=\r\nCapsule=\r\n"
        "[ProvD]\r\nOther=1\r\n");
    WizardState.AdslProfiles[5].UpVCI = 99;  // left over from an earlier load

    ASSERT_EQ(LoadAdslProfiles(), 1);

    struct Expected {
        const char* name;
        int32_t sysMode, capsule, vci, vpi;
    };
    const Expected expected[] = {
        {"Provider A", 4, 0, 35, 8},  // letter case does not matter
        {"ProvB", 3, 1, 32, 0},       // no Name: the section's
        {"ProvC", 3, 1, 0, 0},        // present but empty: the other choice
        {"ProvD", 4, 0, 0, 0},        // missing: PPPoA, LLC
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(Profile(i).Name, expected[i].name) << i;
        EXPECT_EQ(Profile(i).SysMode, expected[i].sysMode) << i;
        EXPECT_EQ(Profile(i).Capsule, expected[i].capsule) << i;
        EXPECT_EQ(Profile(i).UpVCI, expected[i].vci) << i;
        EXPECT_EQ(Profile(i).UpVPI, expected[i].vpi) << i;
    }
    EXPECT_EQ(Profile(4).Name[0], '\0');
    EXPECT_EQ(Profile(5).UpVCI, 0);
}

TEST_F(AdslProfilesTest, EmptyResults) {
    struct Case {
        const char* what;
        const char* ini;  // nullptr: no file
        int result;
    };
    const Case cases[] = {
        {"no file", nullptr, 0},
        {"no sections", "; nothing here\r\n", 0},
        {"only the own section", "[VARNOX]\r\nServiceId=abc\r\n", 1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(WizardState.IniPath);
        if (c.ini) WriteIni(c.ini);
        WizardState.AdslProfiles[0].SysMode = 7;
        EXPECT_EQ(LoadAdslProfiles(), c.result) << c.what;
        EXPECT_EQ(Profile(0).Name[0], '\0') << c.what;
        EXPECT_EQ(Profile(0).SysMode, 0) << c.what;
    }
}

// A Japanese comment after the own section's header: U+30BE (0x83 0x5D) ends in the byte
// of ']', which must not be taken for the header's end.
TEST_F(AdslProfilesTest, OwnSectionWithACommentAfterItsHeaderIsSkipped) {
    WriteIni("[VARNOX] ;\x83\x5D\x81\x5B\x83\x93\x90\xDD\x92\xE8\r\nServiceId=abc\r\n"
             "[ProvA]\r\nUpVCI=35\r\n");

    ASSERT_EQ(LoadAdslProfiles(), 1);
    EXPECT_STREQ(Profile(0).Name, "ProvA");
    EXPECT_EQ(Profile(1).Name[0], '\0');
}

// A directory in the profile file's place reads as no file at all.
TEST_F(AdslProfilesTest, ADirectoryNamedLikeTheProfileFileIsNoProfileFile) {
    std::filesystem::create_directory(WizardState.IniPath);
    EXPECT_EQ(LoadAdslProfiles(), 0);
    EXPECT_EQ(Profile(0).Name[0], '\0');
}

TEST_F(AdslProfilesTest, KeepsTheFirstThirtyOfMore) {
    std::string ini;
    for (int i = 1; i <= 35; ++i) ini += "[P" + std::to_string(i) + "]\r\nUpVCI=" + std::to_string(i) + "\r\n";
    WriteIni(ini);

    ASSERT_EQ(LoadAdslProfiles(), 1);
    EXPECT_STREQ(Profile(0).Name, "P1");
    EXPECT_STREQ(Profile(29).Name, "P30");
    EXPECT_EQ(Profile(29).UpVCI, 30);
}

TEST_F(AdslProfilesTest, LongNameIsCutWithoutSplittingACharacter) {
    // 126 ASCII bytes, then double-byte characters: the 127th byte would be a lead byte.
    std::string name = std::string(126, 'n') + "\x90\xDD\x92\xE8";
    WriteIni("[Long]\r\nName=" + name + "\r\n");

    ASSERT_EQ(LoadAdslProfiles(), 1);
    EXPECT_EQ(std::string(Profile(0).Name), std::string(126, 'n'));
}

TEST_F(AdslProfilesTest, SectionNamesBeyondTheListBufferAreNotSeen) {
    // 100-byte names: twelve fill 1212 bytes of the 1280-byte list, the thirteenth does
    // not fit and must not turn up cut short.
    std::string ini;
    for (int i = 0; i < 14; ++i) {
        ini += "[" + std::string(98, 's') + std::to_string(10 + i) + "]\r\nUpVPI=1\r\n";
    }
    WriteIni(ini);

    ASSERT_EQ(LoadAdslProfiles(), 1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(std::string(Profile(i).Name).substr(98), std::to_string(10 + i));
    }
    EXPECT_EQ(Profile(12).Name[0], '\0');
}

}  // namespace
