/*
 * Checks that the id and password are taken from the profile file together or not at all. Each
 * case writes a whole new file, loads it and compares the result with the account in WizardState.
 * The last test goes through ReloadServiceAccount with a path holding non-ASCII folder names.
 */
#include "store/ServiceAccount.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "StoreFixture.h"

namespace {

using ServiceAccountTest = StoreTest;

TEST_F(ServiceAccountTest, ReadsBothValuesOrNothing) {
    struct Case {
        const char* what;
        const char* ini;
        int result;
        const char* id;
        const char* password;
    };
    // The accepted password is exactly 9 bytes long and the refused one has 10, so the two cases
    // mark both sides of the limit.
    const Case cases[] = {
        {"both present", "[varnox]\r\nServiceId=Kq3x\r\nServicePassword=z8#Lm2Pq9\r\n", 1,
         "Kq3x", "z8#Lm2Pq9"},
        {"password missing", "[VARNOX]\r\nServiceId=Kq3x\r\n", 0, "", ""},
        {"id empty", "[VARNOX]\r\nServiceId=\r\nServicePassword=abc\r\n", 0, "", ""},
        {"longer than 9 bytes is refused, not cut",
         "[VARNOX]\r\nServiceId=Kq3x\r\nServicePassword=0123456789\r\n", 0, "", ""},
        {"in a profile section only", "[ProvA]\r\nServiceId=a\r\nServicePassword=b\r\n", 0,
         "", ""},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        // Leaves an old id in place, so that a failed load must clear the account and not just
        // return 0.
        CopyText(WizardState.ServiceAccount.Id, "stale");
        EXPECT_EQ(LoadServiceAccount(), c.result) << c.what;
        EXPECT_STREQ(WizardState.ServiceAccount.Id, c.id) << c.what;
        EXPECT_STREQ(WizardState.ServiceAccount.Password, c.password) << c.what;
    }
}

// Installed in a folder named in Japanese (C:\\ツール\\設定ウィザード\\ on Windows): the file
// the message would name is found and read there.
TEST_F(ServiceAccountTest, ReadsTheFileInAFolderNamedInJapanese) {
    const std::filesystem::path folder = dir_->Path() / std::filesystem::path(u8"ツール") / std::filesystem::path(u8"設定ウィザード");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / AppStrings[AppIniFile], std::ios::binary)
        << "[VARNOX]\r\nServiceId=Kq3x\r\nServicePassword=z8#Lm2Pq9\r\n";
    // The path goes in through WizardPath because the wizard's narrow encoding differs between
    // platforms.
    CopyText(WizardState.IniPath, support::WizardPath(folder / AppStrings[AppIniFile]).c_str());
    // The second ReloadServiceAccount call runs only when the comparison fails, to put the trouble
    // into words.
    EXPECT_EQ(ReloadServiceAccount(), ServiceAccountTrouble::None) << ServiceAccountTroubleText(ReloadServiceAccount());
    EXPECT_STREQ(WizardState.ServiceAccount.Id, "Kq3x");
    EXPECT_STREQ(WizardState.ServiceAccount.Password, "z8#Lm2Pq9");
}

}  // namespace
