/*
 * Pins down, byte by byte, how the text routines cut, strip, search, clean and classify C strings.
 * The table-driven tests print a row's label or input when it fails, so the row can be found.
 * Length limits count the terminating null, and Shift-JIS text must come through without a
 * character being split. CutAtChar hands back a buffer that its next call overwrites, so each row
 * is compared at once; FindReplyField writes to the caller's array instead and returns 1 or 0.
 */
#include "link/TextRoutines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shift-JIS "設定" (two double-byte characters).
const std::string Setting = "\x90\xDD\x92\xE8";

// The count goes first: std::string(c, n) would compile too, with the character's code as the
// length.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

struct CutCase {
    const char* what;
    std::string text;
    char stop;
    // Includes the terminator: with 4, three bytes of "abcdefgh" come out.
    int maxLen;
    std::string expected;
};

TEST(CutAtChar, CutsAtStopCharAndLength) {
    const CutCase cases[] = {
        {"stops before the stop char", "router2\rNAME", '\r', 320, "router2"},
        {"no stop char gives the whole text", "router2", '\r', 320, "router2"},
        {"stop char first gives empty", "\rrest", '\r', 320, ""},
        {"at most maxLen - 1 bytes", "abcdefgh", '\r', 4, "abc"},
        {"stop char beyond the cut is not seen", "abcdef\r", '\r', 4, "abc"},
        {"maxLen above 640 keeps 639", Repeat('x', 700), '\r', 4096, Repeat('x', 639)},
        {"a double-byte char is not split at the cut", "a" + Setting, '\r', 5, "a" + Setting.substr(0, 2)},
        {"maxLen 0 gives empty", "abc", '\r', 0, ""},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(CutAtChar(c.text.c_str(), c.stop, c.maxLen), c.expected) << c.what;
    }
}

TEST(CutAtChar, ResultBufferIsSharedAndOverwritten) {
    const char* first = CutAtChar("one\r", '\r', 320);
    const char* second = CutAtChar("two\r", '\r', 320);
    // Both are const char*, so this compares addresses, not text.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "two");
}

TEST(StripBlanks, DropsBlanksWithinConsumedLength) {
    struct Case {
        const char* what;
        std::string text;
        int maxLen;
        std::string expected;
    };
    // 200 bytes of "a b "; the first 127 hold 64 letters, so 64 bytes come out, not 127.
    std::string spaced, first127Letters;
    while (spaced.size() < 200) spaced += "a b ";
    // 127 bytes are 31 whole "a b " groups (62 letters) and "a b" (2 more), hence 32 pairs.
    for (int i = 0; i < 32; ++i) first127Letters += "ab";
    const Case cases[] = {
        {"inner and outer blanks go", "  my base 1 ", 320, "mybase1"},
        {"only blanks give empty", "    ", 320, ""},
        {"tabs are kept", "a\tb", 320, "a\tb"},
        {"limit counts blanks consumed", spaced, 128, first127Letters},
        {"above 640 consumes 639", Repeat('y', 700), 4096, Repeat('y', 639)},
        {"double-byte characters pass whole", " " + Setting + " ", 320, Setting},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripBlanks(c.text.c_str(), c.maxLen), c.expected) << c.what;
    }
}

// ADSLMODE has to stay ahead of ADSL, since the "ADSL" row relies on meeting it first.
const char ShowSys[] =
    "SYSTEM\r\n"
    "     MODE ........ router2\r\n"
    "     NAME ........ VARNOX-01  \r\n"
    "     ADSLMODE .... pppoe\r\n"
    "     ADSL ........ include\r\n"
    "     NOTE  a\nb\r\n"
    "\r\n>";

TEST(FindReplyField, TakesValueAfterDotLeaders) {
    struct Case {
        const char* name;
        int maxLen;
        int result;
        std::string value;
    };
    // A name may span a line end, which ties MODE to its SYSTEM heading. The blank in "ADSL "
    // passes over ADSLMODE, where an M follows instead.
    const Case cases[] = {
        {"SYSTEM\r\n     MODE", 320, 1, "router2"},
        {"NAME", 320, 1, "VARNOX-01  "},       // trailing blanks belong to the value
        {"ADSL", 128, 1, "MODE .... pppoe"},   // first occurrence wins, inside ADSLMODE
        {"ADSL ", 128, 1, "include"},
        {"NOTE", 128, 1, "a\nb"},               // a bare LF does not end the value
        {"NAME", 4, 1, "VAR"},
        {"HUB", 320, 0, "untouched"},
        {"mode", 320, 0, "untouched"},          // case-sensitive
    };
    for (const Case& c : cases) {
        // Filled afresh for each row, so a failed search shows that it wrote nothing. No maxLen in
        // the table may exceed this size.
        char out[320] = "untouched";
        EXPECT_EQ(FindReplyField(c.name, ShowSys, out, c.maxLen), c.result) << c.name;
        EXPECT_EQ(std::string(out), c.value) << c.name;
    }
}

TEST(FindReplyField, EmptyReplyOrValueAtEnd) {
    char out[32] = "untouched";
    EXPECT_EQ(FindReplyField("MODE", "", out, sizeof out), 0);
    EXPECT_STREQ(out, "untouched");
    // No CR follows here, so the end of the reply ends the value.
    EXPECT_EQ(FindReplyField("CHANGE", "CHANGE .... ether", out, sizeof out), 1);
    EXPECT_STREQ(out, "ether");
    // A field with nothing after its dots still counts as found; out held "ether" before, so the
    // empty string must have been written.
    EXPECT_EQ(FindReplyField("HUB", "HUB ....\r\n", out, sizeof out), 1);
    EXPECT_STREQ(out, "");
}

TEST(CleanAtReply, RemovesPromptEchoesAndFoldsLineEnds) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    // CR CR LF is taken as a unit: neither its tail nor the CR LF it is shortened to joins a
    // following > to form a prompt echo.
    const Case cases[] = {
        {"plain text unchanged", "Model X1\nOK\r", "Model X1\nOK\r"},
        {"prompt echoes removed", "\r\n>Model\r\n>", "Model"},
        {"first CR CR LF kept, later ones shortened",
         "a\r\r\nb\r\r\nc\r\r\nd", "a\r\r\nb\r\nc\r\nd"},
        {"prompt directly after CR CR LF keeps its >", "a\r\r\n>b", "a\r\r\n>b"},
        {"later triple with prompt keeps >", "\r\r\n\r\r\n>x", "\r\r\n\r\n>x"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanAtReply(c.text.c_str()), c.expected) << c.what;
    }
}

// 4095 bytes and the terminator make 4096; with no prompts or line ends in the text, nothing is
// shortened on the way.
TEST(CleanAtReply, FullReplyFitsItsBuffer) {
    std::string reply = Repeat('z', 4095);
    EXPECT_EQ(CleanAtReply(reply.c_str()), reply);
}

TEST(CharacterChecks, AcceptOnlyTheirClasses) {
    struct Case {
        std::string text;
        int alnum;
        int alnumDashUnderscore;
    };
    // Empty text passes both checks. Bytes from 0x80 up are negative where char is signed, and
    // must still be refused, even after valid letters.
    const Case cases[] = {
        {"", 1, 1},
        {"Abc123xyZ", 1, 1},
        {"my-base_01", 0, 1},
        {"a b", 0, 0},
        {"base.01", 0, 0},
        {"pass\x81", 0, 0},
        {Setting, 0, 0},
        {"\xB1", 0, 0},  // half-width katakana
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAlphanumeric(c.text.c_str()), c.alnum) << c.text;
        EXPECT_EQ(IsAlnumDashUnderscore(c.text.c_str()), c.alnumDashUnderscore) << c.text;
    }
}

}  // namespace
