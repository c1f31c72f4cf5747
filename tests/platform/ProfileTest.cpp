// Profile (INI) reading. The same fixtures and expectations run on every system: on
// Windows they check the system's own profile functions, elsewhere our reader, so a
// difference between the two fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "TestSupport.h"
#include "platform/Platform.h"

using namespace std::string_literals;

namespace {

struct Fixture {
    const char* name;
    std::string bytes;
};

// The bytes a Windows editor saves as "Unicode": the UTF-16LE byte-order mark, then the text.
std::string Utf16Le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

const Fixture kFixtures[] = {
    {"main.ini",
     "before=1\r\n"
     "[ Sec A ]\r\n"
     "  Key1  =  \"quoted\"  \r\n"
     "key1=second\r\n"
     "lone=\"abc\r\n"
     "sq='x'\r\n"
     "mixed=\"x'\r\n"
     "empty=\r\n"
     "noeq\r\n"
     "; Key2=commented\r\n"
     "Key2=real\r\n"
     "q=\"abcd\"\r\n"
     "[sec a]\r\n"
     "only2=yes\r\n"
     "[Numbers]\r\n"
     "n1=12abc\r\nn2=-5\r\nn3=\r\nn4=0x1A\r\nn5=0b101\r\nn6=\"42\"\r\nn7=4294967297\r\nn8=0X10\r\nn9=+3\r\n"
     "[]\r\n"
     "z=1\r\n"
     "[C\r\n"
     "c=2\r\n"
     "[D]x\r\n"
     "d=3\r\n"},
    // Shift-JIS names and values; the second byte of U+30A2 is 'A' and of U+30E3 is 'a'.
    {"sjis.ini",
     "[\x83\x41]\n"
     "k=\x83\x41\x83\x43\x83\x45\n"
     "[\x83\x61]\n"
     "k=small\n"
     "[\x82\xa0x]\n"
     "k=zz\n"
     "[\x83\x76\x83\x8d]\n"
     "Name= \x93\xe0\x91\xa0 ADSL \n"},
    {"cr.ini", "[S]\rk=v\r[T]\rk=w\r"},
    // A CR alone inside a file of CR LF lines ends a line as well.
    {"crlf-cr.ini", "[S]\r\nk=v\rj=w\r\n[T]\rm=x\r\n"},
    // A header ends at its last ']', a character: the second byte of U+30BE is ']'.
    // "[VARNOX] ;U+30BE..." is the section VARNOX with a comment after it.
    {"brackets.ini",
     "[VARNOX] ;\x83\x5D\x81\x5B\x83\x93\x90\xDD\x92\xE8\r\n"
     "k=1\r\n"
     "[A]x]y\r\n"
     "k=2\r\n"
     "[\x83\x5D]\r\n"
     "k=3\r\n"
     "[\x83\x5D\r\n"  // no ']' at all: a line of the section before
     "m=4\r\n"},
    {"unicode.ini", Utf16Le(u"[VARNOX] ;\u30BE\u30FC\u30F3\r\nk=1\r\n"
                            u"[\u5185\u8535]\r\nName= \u5185\u8535 ADSL \r\nOut=\u20AC\U0001F600x\r\n")},
};

class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Fixture& fixture : kFixtures) dir_.Write(fixture.name, fixture.bytes);
        std::filesystem::create_directory(dir_.File("directory.ini"));  // reads as missing
    }
    std::string PathOf(const char* file) const { return dir_.File(file); }

private:
    platform_test::ScratchDir dir_;
};

struct NamesCase {
    const char* file;
    uint32_t size;
    std::string expected;  // the bytes up to and including the list's final NUL
    uint32_t result;
};

TEST_F(ProfileFiles, SectionNamesAndTheirTruncation) {
    const NamesCase cases[] = {
        {"main.ini", 100, "Sec A\0sec a\0Numbers\0D\0\0"s, 22},  // "[]" and "[C" name no section
        {"main.ini", 0, ""s, 0},
        {"main.ini", 1, "\0"s, 0},
        {"main.ini", 2, "\0"s, 0},
        {"main.ini", 3, "S\0"s, 1},
        {"main.ini", 8, "Sec A\0\0"s, 6},
        {"main.ini", 12, "Sec A\0sec \0"s, 10},
        {"main.ini", 13, "Sec A\0sec a\0"s, 11},  // fits only without the final NUL: cut
        {"main.ini", 14, "Sec A\0sec a\0\0"s, 12},
        {"sjis.ini", 100, "\x83\x41\0\x83\x61\0\x82\xa0x\0\x83\x76\x83\x8d\0\0"s, 15},
        {"cr.ini", 100, "S\0T\0\0"s, 4},
        {"crlf-cr.ini", 100, "S\0T\0\0"s, 4},
        {"brackets.ini", 100, "VARNOX\0A]x\0\x83]\0\0"s, 14},
        {"unicode.ini", 100, "VARNOX\0\x93\xE0\x91\xA0\0\0"s, 12},
        {"missing.ini", 100, "\0"s, 0},
        {"directory.ini", 100, "\0"s, 0},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " size " + std::to_string(c.size));
        char buf[128];
        std::memset(buf, '#', sizeof buf);
        const uint32_t result = platform::ReadProfileSectionNames(buf, c.size, PathOf(c.file).c_str());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::string(buf, c.expected.size()), c.expected);
        if (c.size >= 2 && result == c.size - 2) {
            EXPECT_EQ(buf[c.size - 1], '\0') << "cut list left unterminated";
        }
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
    }
}

struct StringCase {
    const char* file;
    const char* section;
    const char* key;
    const char* def;
    uint32_t size;
    std::string expected;
};

TEST_F(ProfileFiles, StringsWithDefaultsQuotesAndTruncation) {
    const StringCase cases[] = {
        // names ignore case and surrounding blanks; the first of two keys wins
        {"main.ini", "sec a", "key1", "dflt", 64, "quoted"},
        {"main.ini", "  SEC A ", " KEY1  ", "dflt", 64, "quoted"},
        // only a matching pair of quotes goes
        {"main.ini", "Sec A", "lone", "dflt", 64, "\"abc"},
        {"main.ini", "Sec A", "sq", "dflt", 64, "x"},
        {"main.ini", "Sec A", "mixed", "dflt", 64, "\"x'"},
        // an empty value is a value; a line without '=' is not
        {"main.ini", "Sec A", "empty", "dflt", 64, ""},
        {"main.ini", "Sec A", "noeq", "dflt", 64, "dflt"},
        {"main.ini", "Sec A", "Key2", "dflt", 64, "real"},  // not the commented-out one
        // a second section of the same name is never searched
        {"main.ini", "Sec A", "only2", "dflt", 64, "dflt"},
        // keys before the first section belong to the nameless one
        {"main.ini", "", "before", "dflt", 64, "1"},
        {"main.ini", "", "z", "dflt", 64, "dflt"},
        {"main.ini", "C", "c", "dflt", 64, "dflt"},
        {"main.ini", "D", "d", "dflt", 64, "3"},
        // defaults lose trailing spaces and a pair of quotes
        {"main.ini", "Sec A", "missing", "\"dq\"  ", 64, "dq"},
        {"main.ini", "Nope", "Key1", "dflt", 64, "dflt"},
        {"main.ini", "Sec A", "missing", nullptr, 64, ""},
        {"missing.ini", "Sec A", "Key1", "dflt", 64, "dflt"},
        // cut to size - 1
        {"main.ini", "Sec A", "Key1", "dflt", 4, "quo"},
        {"main.ini", "Sec A", "Key1", "dflt", 1, ""},
        {"main.ini", "Sec A", "q", "dflt", 3, "ab"},
        {"main.ini", "Sec A", "q", "dflt", 4, "abc"},
        {"main.ini", "Sec A", "q", "dflt", 6, "abcd"},
        {"main.ini", "Sec A", "missing", "default", 4, "def"},
        // Shift-JIS: only ASCII letters fold, and never the second byte of a character
        {"sjis.ini", "\x83\x41", "K", "dflt", 64, "\x83\x41\x83\x43\x83\x45"},
        {"sjis.ini", "\x83\x41", "K", "dflt", 5, "\x83\x41\x83\x43"},
        {"sjis.ini", "\x83\x61", "k", "dflt", 64, "small"},
        {"sjis.ini", "\x82\xa0X", "k", "dflt", 64, "zz"},
        {"sjis.ini", "\x83\x76\x83\x8d", "name", "dflt", 64, "\x93\xe0\x91\xa0 ADSL"},
        // lines ended by CR alone, also among CR LF lines
        {"cr.ini", "T", "k", "dflt", 64, "w"},
        {"crlf-cr.ini", "S", "k", "dflt", 64, "v"},
        {"crlf-cr.ini", "S", "j", "dflt", 64, "w"},
        {"crlf-cr.ini", "T", "m", "dflt", 64, "x"},
        // section headers end at their last ']'
        {"brackets.ini", "VARNOX", "k", "dflt", 64, "1"},
        {"brackets.ini", "A]x", "k", "dflt", 64, "2"},
        {"brackets.ini", "\x83\x5D", "k", "dflt", 64, "3"},
        {"brackets.ini", "\x83\x5D", "m", "dflt", 64, "4"},
        // UTF-16LE reads as Shift-JIS; what the code page lacks becomes '?' per UTF-16 unit
        {"unicode.ini", "VARNOX", "k", "dflt", 64, "1"},
        {"unicode.ini", "\x93\xE0\x91\xA0", "name", "dflt", 64, "\x93\xE0\x91\xA0 ADSL"},
        {"unicode.ini", "\x93\xE0\x91\xA0", "out", "dflt", 64, "???x"},
        {"directory.ini", "S", "k", "dflt", 64, "dflt"},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " [" + c.section + "] " + c.key + " size " + std::to_string(c.size));
        char buf[80];
        std::memset(buf, '#', sizeof buf);
        const uint32_t result = platform::ReadProfileString(c.section, c.key, c.def, buf, c.size, PathOf(c.file).c_str());
        EXPECT_EQ(result, c.expected.size());
        EXPECT_EQ(std::string(buf, c.expected.size() + 1), c.expected + '\0');
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
    }
}

struct IntCase {
    const char* file;
    const char* key;
    int32_t expected;
};

TEST_F(ProfileFiles, IntegersReadTheLeadingNumber) {
    const IntCase cases[] = {
        {"main.ini", "n1", 12},  {"main.ini", "n2", -5}, {"main.ini", "n3", 77},  // empty: the default
        {"main.ini", "n4", 26},  {"main.ini", "n5", 5},  {"main.ini", "n6", 42},  // quotes go first
        {"main.ini", "n7", 1},                                                      // 2^32 + 1 wraps
        {"main.ini", "n8", 0},                                                      // only lower-case 0x
        {"main.ini", "n9", 3},   {"main.ini", "none", 77}, {"missing.ini", "n1", 77},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.key);
        EXPECT_EQ(static_cast<int32_t>(platform::ReadProfileInt("Numbers", c.key, 77, PathOf(c.file).c_str())),
                  c.expected);
    }
}

#ifndef _WIN32
// Cases that run here only. The POSIX reader's own limits: anything but a regular file,
// and a file over 1 MiB, read as missing (Windows reads a file of any size). Byte-order
// marks other than UTF-16LE's: Windows leaves them in front of the first line, where they
// spoil its header, while wine decodes UTF-8 and UTF-16BE files.
TEST_F(ProfileFiles, OnlyRegularFilesUpToTheLimitAndOnlyTheUtf16LeMark) {
    platform_test::ScratchDir dir;
    const std::string head = "[S]\nk=v\n[T]\nk=w\n";
    dir.Write("limit.ini", head);
    std::filesystem::resize_file(dir.File("limit.ini"), 1024 * 1024);  // padded with NUL bytes
    dir.Write("over.ini", head);
    std::filesystem::resize_file(dir.File("over.ini"), 1024 * 1024 + 1);
    dir.Write("utf8.ini", "\xEF\xBB\xBF" + head);
    dir.Write("utf16be.ini", "\xFE\xFF"s + std::string("\0[\0S\0]\0\n\0k\0=\0v\0\n", 16));
    ASSERT_EQ(mkfifo(dir.File("pipe.ini").c_str(), 0600), 0);  // no writer: opening must not wait

    struct Case {
        std::string path;
        std::string names;  // the list up to and including its final NUL
        const char* s;      // the value of [S] k and of [T] k
        const char* t;
    };
    const Case cases[] = {
        {dir.File("limit.ini"), "S\0T\0\0"s, "v", "w"},
        {dir.File("over.ini"), "\0"s, "dflt", "dflt"},
        {dir.File("pipe.ini"), "\0"s, "dflt", "dflt"},
        {"/dev/zero", "\0"s, "dflt", "dflt"},
        {dir.File("utf8.ini"), "T\0\0"s, "dflt", "w"},  // the mark spoils the first header
        {dir.File("utf16be.ini"), "\0"s, "dflt", "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char buf[64];
        platform::ReadProfileSectionNames(buf, sizeof buf, c.path.c_str());
        EXPECT_EQ(std::string(buf, c.names.size()), c.names);
        platform::ReadProfileString("S", "k", "dflt", buf, sizeof buf, c.path.c_str());
        EXPECT_STREQ(buf, c.s);
        platform::ReadProfileString("T", "k", "dflt", buf, sizeof buf, c.path.c_str());
        EXPECT_STREQ(buf, c.t);
    }
}
#endif

}  // namespace
