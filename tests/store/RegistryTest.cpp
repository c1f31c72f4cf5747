/*
 * Checks that 32-bit values written under a product, subkey and name read back unchanged, and that
 * a failed read returns 0 and hands out the caller's default. The fixture redirects the store
 * through VARNOX_CONFIG_DIR before each test and undoes it afterwards, so tests share no stored
 * values.
 */
#include "store/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Platform.h"
#include "support/TempDir.h"

namespace {

// Points the per-user value store at a fresh directory, so that no test touches the
// user's own settings.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNOX_CONFIG_DIR", dir_.Path().string().c_str(), 1);
        // A failed assertion here keeps the test body from running, so nothing is written outside
        // the temporary directory.
        ASSERT_EQ(std::filesystem::path(platform::UserConfigDir()), dir_.Path());
    }
    void TearDown() override {
        unsetenv("VARNOX_CONFIG_DIR");
    }

    support::TempDir dir_{"varnox-registry"};
};

TEST_F(RegistryTest, MissingKeyGivesTheDefault) {
    int32_t value = 7;
    EXPECT_EQ(ReadRegistryDword("KobalWL Utilities", "", "Dialup", &value, 0), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(RegistryTest, WrittenValuesReadBack) {
    struct Case {
        const char* subkey;
        const char* name;
        int32_t value;
    };
    const Case cases[] = {
        {"", "Dialup", 1},
        {"", "Negative", -2},
        {"Sub", "Dialup", 5},  // its own key: does not replace the first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteRegistryDword("KobalWL Utilities", c.subkey, c.name, c.value), 1);
    }
    for (const Case& c : cases) {
        int32_t value = 0;
        // The default 99 matches no written value, so a missed read cannot pass for a stored one.
        EXPECT_EQ(ReadRegistryDword("KobalWL Utilities", c.subkey, c.name, &value, 99), 1);
        EXPECT_EQ(value, c.value) << c.subkey << "\\" << c.name;
    }
    // A null subkey is the empty one.
    int32_t value = 0;
    EXPECT_EQ(ReadRegistryDword("KobalWL Utilities", nullptr, "Dialup", &value, 99), 1);
    EXPECT_EQ(value, 1);
}

TEST_F(RegistryTest, KeyPathTooLongIsRefusedNotCut) {
    // If both calls cut the path alike, the read would return 1 and the value 1, not 0 and 3.
    std::string product(700, 'p');
    EXPECT_EQ(WriteRegistryDword(product.c_str(), "", "Dialup", 1), 0);
    int32_t value = 0;
    EXPECT_EQ(ReadRegistryDword(product.c_str(), "", "Dialup", &value, 3), 0);
    EXPECT_EQ(value, 3);
}

}  // namespace
