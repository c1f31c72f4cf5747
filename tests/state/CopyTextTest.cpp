/*
 * Checks that CopyText cuts Shift-JIS text to the buffer on a character boundary, ends it with NUL
 * and returns the number of bytes kept. A table covers the cuts, and a second test covers a null
 * source and overlapping buffers.
 */
#include "state/WizardState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Shift-JIS "設定" (two double-byte characters) and half-width katakana "ｱ" (one byte).
const std::string Setting = "\x90\xDD\x92\xE8";
const std::string HalfKana = "\xB1";

TEST(CopyText, NeverEndsInsideADoubleByteCharacter) {
    struct Case {
        const char* what;
        std::string src;
        size_t dstSize;
        std::string expected;
    };
    // Size 4 leaves three bytes for text: after "ab" only the lead byte 0x90 would fit, so the
    // result stays "ab", while after "a" the whole pair fits.
    const Case cases[] = {
        {"fits", "Admin", 8, "Admin"},
        {"cut to size - 1", "abcdefgh", 4, "abc"},
        {"double-byte char across the limit is left out whole", "ab" + Setting, 4, "ab"},
        {"double-byte char ending at the limit is kept", "a" + Setting, 4, "a" + Setting.substr(0, 2)},
        {"all double-byte, odd room", Setting, 4, Setting.substr(0, 2)},
        {"half-width katakana is one byte", HalfKana + HalfKana + "x", 3, HalfKana + HalfKana},
        {"a trail byte that looks like ASCII stays with its lead",
         "\x83\x5C" "A", 3, "\x83\x5C"},
        {"lead byte without trail at the end is dropped", "ab\x81", 8, "ab"},
        {"room for the terminator only", "abc", 1, ""},
    };
    for (const Case& c : cases) {
        char dst[16];
        // The filler shows a write past dstSize; dst is larger than every size in the table, so
        // the byte checked is inside it.
        std::memset(dst, '#', sizeof dst);
        size_t n = CopyText(dst, c.dstSize, c.src.c_str());
        EXPECT_EQ(std::string(dst), c.expected) << c.what;
        EXPECT_EQ(n, c.expected.size()) << c.what;
        EXPECT_EQ(dst[c.dstSize], '#') << c.what << ": wrote past the buffer";
    }
}

TEST(CopyText, NullSourceAndSelfCopy) {
    char dst[8] = "old";
    EXPECT_EQ(CopyText(dst, nullptr), 0u);
    EXPECT_STREQ(dst, "");

    char field[16] = "abcdefgh";
    // Source and destination overlap, so bytes must not be overwritten before they are read.
    CopyText(field, field + 3);  // a tail of itself
    EXPECT_STREQ(field, "defgh");
}

}  // namespace
