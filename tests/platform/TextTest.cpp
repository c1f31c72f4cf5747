// ASCII case folding and UTF-16LE decoding (platform/Text.h).
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

using namespace std::string_literals;
using platform::Utf16Faults;

namespace {

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(platform::FoldAscii("PPPoE Mode-1 [VARNOX]"s), "pppoe mode-1 [varnox]");
    // Bytes above 0x7F (Shift-JIS lead bytes, half-width katakana) and the neighbours
    // of the letters stay as they are.
    EXPECT_EQ(platform::FoldAscii("\x83\xC0\xDA\xFC@[`{"s), "\x83\xC0\xDA\xFC@[`{");

    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"/Debug", "/DEBUG", true},
        {"Software\\Orvan", "software\\orvan", true},
        {"", "", true},
        {"abc", "abcd", false},            // a prefix is not the same text
        {"@", "`", false},                 // neighbours of the letters
        {"[", "{", false},
        {"\xC1", "\xE1", false},          // Latin-1 letters are no ASCII letters
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SameIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(Utf16Le, DecodesAndHandlesFaultsByPolicy) {
    struct Case {
        const char* what;
        std::string bytes;
        bool rejectOk;
        std::string rejected;  // UTF-8 with Reject (when it succeeds)
        std::string replaced;  // UTF-8 with EachUnitQuestionMark
    };
    const Case cases[] = {
        {"empty", "", true, "", ""},
        {"ASCII", "k\0=\0v\0"s, true, "k=v", "k=v"},
        {"two and three bytes", "\xE9\x00\xA2\x30\x9A\x8D"s, true, "\xC3\xA9\xE3\x82\xA2\xE8\xB6\x9A",
         "\xC3\xA9\xE3\x82\xA2\xE8\xB6\x9A"},
        {"a pair: U+1F600", "\x3D\xD8\x00\xDE"s, true, "\xF0\x9F\x98\x80", "??"},
        {"a high surrogate at the end", "a\0\x3D\xD8"s, false, "", "a?"},
        {"a high surrogate before a letter", "\x3D\xD8" "b\0"s, false, "", "?b"},
        {"a low surrogate first", "\x00\xDE" "c\0"s, false, "", "?c"},
        {"an odd last byte", "x\0y"s, false, "", "x"},
    };
    for (const Case& c : cases) {
        std::string utf8 = "left over";
        EXPECT_EQ(platform::Utf16LeToUtf8(c.bytes, utf8, Utf16Faults::Reject), c.rejectOk) << c.what;
        if (c.rejectOk) {
            EXPECT_EQ(utf8, c.rejected) << c.what;
        }
        utf8 = "left over";
        EXPECT_TRUE(platform::Utf16LeToUtf8(c.bytes, utf8, Utf16Faults::EachUnitQuestionMark)) << c.what;
        EXPECT_EQ(utf8, c.replaced) << c.what;
    }
}

}  // namespace
