// Behaviour that callers rely on, the same on every system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Platform.h"

using platform_test::CurrentDirGuard;
using platform_test::FileHolder;
using platform_test::RegistrySandbox;
using platform_test::ScratchDir;

namespace {

// ---- single instance ----

TEST(InstanceLock, IsRefusedWhileHeldAndFreeAfterRelease) {
    RegistrySandbox isolated;  // POSIX keeps the lock file under the sandboxed directory
    const char* name = "VARNOX Platform Test Lock";
    platform::InstanceLock* first = platform::AcquireInstanceLock(name);
    ASSERT_NE(first, nullptr);
    // The lock is not recursive: even the process that holds it is refused a second one under the
    // same name.
    EXPECT_EQ(platform::AcquireInstanceLock(name), nullptr);
    // Locks with different names are independent, so this one succeeds while the first is still
    // held.
    platform::InstanceLock* other = platform::AcquireInstanceLock("VARNOX Platform Test Other");
    EXPECT_NE(other, nullptr);
    platform::ReleaseInstanceLock(other);
    platform::ReleaseInstanceLock(first);
    platform::InstanceLock* again = platform::AcquireInstanceLock(name);
    EXPECT_NE(again, nullptr);
    platform::ReleaseInstanceLock(again);
}

TEST(InstanceLock, UnknownWindowIsNotBroughtToFront) {
    EXPECT_FALSE(platform::BringWindowToFrontByTitle("VARNOX no such window 7f3a"));
}

// ---- time ----

uint32_t fakeNow = 0;
std::vector<uint32_t> fakeSleeps;
uint32_t FakeTick() { return fakeNow; }
// Moves the fake clock on by the time asked for, so code that sleeps and then reads the tick sees
// time pass without any real waiting.
void FakeSleep(uint32_t ms) {
    fakeSleeps.push_back(ms);
    fakeNow += ms;
}

TEST(Clock, TestClockReplacesBothOrNeither) {
    fakeNow = 0xFFFFFFF0u;  // just before the wrap, as after 49.7 days
    fakeSleeps.clear();
    platform::SetClockForTesting(FakeTick, FakeSleep);
    platform::SleepMs(0x20);
    // The sum wraps in 32 bits: 0xFFFFFFF0 + 0x20 = 0x100000010, of which 0x10 remains.
    EXPECT_EQ(platform::TickCount(), 0x10u);
    EXPECT_EQ(fakeSleeps, std::vector<uint32_t>{0x20});

    platform::SetClockForTesting(FakeTick, nullptr);  // half a fake clock is refused
    platform::SleepMs(1);
    // The count stays at one because SleepMs(1) did not reach FakeSleep. A clock made of one fake
    // and one real function would let ticks and sleeps disagree.
    EXPECT_EQ(fakeSleeps.size(), 1u);
    // The clock is global to the process, so the real one is put back for the tests that follow,
    // such as the one that measures a real sleep.
    platform::SetClockForTesting(nullptr, nullptr);
}

TEST(Clock, SystemTickAdvancesAcrossSleep) {
    const uint32_t before = platform::TickCount();
    platform::SleepMs(40);
    const uint32_t elapsed = platform::TickCount() - before;  // unsigned difference survives a wrap
    // The bounds are wide on purpose. Half of the 40 ms allows for a coarse tick, and the upper
    // limit leaves room for a heavily loaded machine while still catching a wrong unit.
    EXPECT_GE(elapsed, 20u);
    EXPECT_LT(elapsed, 60000u);
}

TEST(LocalTimeText, PadsFieldsInBothPatterns) {
    const platform::LocalTime morning{2002, 7, 15, 9, 5, 3};
    EXPECT_EQ(platform::FormatLocalTime(morning, platform::TimePattern::ReportLog), "2002/07/15 09:05:03");
    EXPECT_EQ(platform::FormatLocalTime(morning, platform::TimePattern::ClockCommand), "2002/07/15-09:05:03");
    const platform::LocalTime evening{2010, 12, 31, 23, 59, 58};
    EXPECT_EQ(platform::FormatLocalTime(evening, platform::TimePattern::ReportLog), "2010/12/31 23:59:58");
}

TEST(LocalTimeText, NowIsAPlausibleDate) {
    const platform::LocalTime now = platform::NowLocal();
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23 && now.minute >= 0 && now.minute <= 59);
    // The length is fixed by the padding: ten characters of date, a space and eight of time make
    // 19, whatever the moment.
    EXPECT_EQ(platform::LocalTimeText(platform::TimePattern::ReportLog).size(), 19u);
}

// ---- dynamic libraries ----

using ProbeFn = int (*)();

// A missing export gives -1, which cannot be confused with the 42 the tests expect, so a failed
// lookup shows up as a failed comparison and not as a crash.
int CallProbe(platform::Library* lib) {
    void* address = platform::FindExport(lib, "ProbeAnswer");
    return address ? reinterpret_cast<ProbeFn>(address)() : -1;
}

TEST(Library, FoundBesideTheProgramWhateverTheCurrentDirectory) {
    ScratchDir elsewhere;
    // Declared after the scratch directory and so destroyed before it. The guard does its work
    // while that directory still exists.
    CurrentDirGuard restore;
    // The current directory is now a scratch directory without the library, so only the search
    // beside the program can find it.
    ASSERT_TRUE(platform::SetCurrentDir(elsewhere.Path().string().c_str()));
    platform::Library* lib = platform::OpenLibrary("VarnoxProbe.dll");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(CallProbe(lib), 42);
    EXPECT_EQ(platform::FindExport(lib, "NoSuchExport"), nullptr);
    platform::CloseLibrary(lib);
    EXPECT_EQ(platform::OpenLibrary("VarnoxMissing.dll"), nullptr);
}

TEST(Library, FoundInTheCurrentDirectory) {
    const std::filesystem::path built =
        std::filesystem::path(platform::ExecutablePath()).parent_path() / platform::NativeLibraryName("VarnoxProbe.dll");
    ScratchDir dir;
    // The copy gets a name of its own. Under the name of the built library it would also be found
    // beside the program, and the test would pass without looking in the current directory.
    std::filesystem::copy_file(built, dir.File(platform::NativeLibraryName("VarnoxCwdOnly.dll").c_str()));
    CurrentDirGuard restore;
    ASSERT_TRUE(platform::SetCurrentDir(dir.Path().string().c_str()));
    platform::Library* lib = platform::OpenLibrary("VarnoxCwdOnly.dll");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(CallProbe(lib), 42);
    platform::CloseLibrary(lib);
}

// ---- files and directories ----

TEST(AppendExclusive, AppendsBothPartsAndKeepsEarlierContent) {
    ScratchDir dir;
    const std::string log = dir.File("VxSysWiz.log");
    ASSERT_TRUE(platform::AppendExclusive(log.c_str(), "", "\r\nfirst\r\n"));
    // The two parts are written one after the other with nothing between them. The bytes 0x83 0x66
    // must arrive unchanged, as no text conversion takes place on the way.
    ASSERT_TRUE(platform::AppendExclusive(log.c_str(), "<\x83\x66>\r\n", "reply\r\n>"));
    // Two empty parts count as success and leave the file as it was.
    ASSERT_TRUE(platform::AppendExclusive(log.c_str(), "", ""));
    EXPECT_EQ(dir.Read("VxSysWiz.log"), "\r\nfirst\r\n<\x83\x66>\r\nreply\r\n>");
}

TEST(AppendExclusive, FailsWhenTheFileCannotBeOpened) {
    ScratchDir dir;
    // A missing directory is not created on the way to the file.
    EXPECT_FALSE(platform::AppendExclusive(dir.File("no-dir/x.log").c_str(), "a", "b"));

    const std::string log = dir.File("held.log");
    ASSERT_TRUE(platform::AppendExclusive(log.c_str(), "kept", ""));
    {
        // The inner block limits how long the file is held. The holder lets go in its destructor
        // at the closing brace, and the append after it must then succeed.
        FileHolder other(log);
        ASSERT_TRUE(other.Holding());
        EXPECT_FALSE(platform::AppendExclusive(log.c_str(), "lost", ""));
    }
    EXPECT_TRUE(platform::AppendExclusive(log.c_str(), "+", ""));
    // The refused text is dropped, not kept for later: "lost" does not turn up even after the next
    // append went through.
    EXPECT_EQ(dir.Read("held.log"), "kept+");
}

TEST(Directories, CurrentDirAndExecutablePath) {
    ScratchDir dir;
    CurrentDirGuard restore;
    EXPECT_TRUE(platform::SetCurrentDir(dir.Path().string().c_str()));
    // Compares the directories themselves and not their spelling, since a temporary directory may
    // be reached through a symbolic link.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir.Path()));
    EXPECT_FALSE(platform::SetCurrentDir(dir.File("missing").c_str()));

    const std::filesystem::path exe = platform::ExecutablePath();
    EXPECT_TRUE(exe.is_absolute());
    // Ties the test to the name of the test program, so renaming that target means changing this
    // line too.
    EXPECT_EQ(exe.stem().string(), "platform_tests");
}

// A program directory named in Japanese, as many Windows users' folders are ("表" ends in
// the byte of a backslash): the ways the wizard and its libraries reach files through it.
TEST(Directories, AFolderNamedInJapanese) {
    ScratchDir dir;
    const std::filesystem::path folder = dir.Path() / std::filesystem::path(u8"ツール") / std::filesystem::path(u8"設定ウィザード表");
    std::filesystem::create_directories(folder);
    // The second section name is given as Shift-JIS bytes, the encoding in which the profile
    // functions below receive it.
    const std::string profile = "[VARNOX]\r\nServiceId=Kq3x\r\n[\x83\x76\x83\x8d]\r\nUpVCI=32\r\n";
    std::ofstream(folder / "VARNOX.INI", std::ios::binary) << profile;
    const std::string ini = support::WizardPath(folder / "VARNOX.INI");

    const platform::FileOnDisk file = platform::ExamineFile(ini.c_str());
    EXPECT_EQ(file.kind, platform::FileOnDisk::Regular);
    EXPECT_EQ(file.size, profile.size());
    // A directory exists but is no regular file, so it is reported as Other and kept apart from a
    // name that leads nowhere.
    EXPECT_EQ(platform::ExamineFile(support::WizardPath(folder).c_str()).kind, platform::FileOnDisk::Other);
    EXPECT_EQ(platform::ExamineFile(support::WizardPath(folder / "NONE.INI").c_str()).kind,
              platform::FileOnDisk::Missing);
    std::string bytes;
    EXPECT_TRUE(platform::ReadFileBytes(ini.c_str(), 1000, bytes));
    EXPECT_EQ(bytes, profile);

    char text[32];
    // The names come as a list with a NUL after each: 6 + 1 for "VARNOX" and 4 + 1 for the second
    // name make 12. The NUL that closes the whole list is not counted.
    EXPECT_EQ(platform::ReadProfileSectionNames(text, sizeof text, ini.c_str()), 12u);
    EXPECT_EQ(std::string(text, 12), std::string("VARNOX\0\x83\x76\x83\x8d\0", 12));
    platform::ReadProfileString("VARNOX", "ServiceId", "", text, sizeof text, ini.c_str());
    EXPECT_STREQ(text, "Kq3x");
    EXPECT_EQ(platform::ReadProfileInt("\x83\x76\x83\x8d", "UpVCI", 0, ini.c_str()), 32u);

    // The current directory, a report log by its bare name, a library looked for there.
    CurrentDirGuard restore;
    ASSERT_TRUE(platform::SetCurrentDir(support::WizardPath(folder).c_str()));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder));
    EXPECT_TRUE(platform::AppendExclusive("VxSysWiz.log", "head", "body"));
    EXPECT_EQ(support::ReadWholeFile(folder / "VxSysWiz.log"), "headbody");
    const std::filesystem::path built = std::filesystem::path(platform::ExecutablePath()).parent_path() /
                                        platform::NativeLibraryName("VarnoxProbe.dll");
    // Copied under a new name, so that it can only be found through the current directory, which
    // is the Japanese folder at this point.
    std::filesystem::copy_file(built, folder / platform::NativeLibraryName("VarnoxFolderOnly.dll"));
    platform::Library* lib = platform::OpenLibrary("VarnoxFolderOnly.dll");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(CallProbe(lib), 42);
    platform::CloseLibrary(lib);
}

// Files of a few bytes to beyond the reader's limit: the whole file up to the limit,
// however many reads that takes.
TEST(ReadFileBytes, TakesTheFileUpToTheLimit) {
    ScratchDir dir;
    struct Case {
        std::size_t fileBytes, limit;
    };
    // The sizes sit on and just past the edges: a file equal to the limit, one byte over it, one
    // byte over 4096, and a limit of 0, which succeeds with an empty result.
    for (const Case c : {Case{0, 100}, Case{37, 100}, Case{100, 100}, Case{101, 100}, Case{4096, 1 << 20},
                         Case{4097, 1 << 20}, Case{300000, 1 << 20}, Case{300000, 70000}, Case{5, 0}}) {
        std::string content(c.fileBytes, '\0');
        // Gives a run of letters that repeats only after 26 bytes: a, h, o, v, c and so on. A
        // block read twice or left out at 4096 bytes would shift the pattern, because 4096 is not
        // a multiple of 26.
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i * 7 % 26);
        const std::filesystem::path file = dir.Path() / "bytes.bin";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        // The leftover text shows that the reader replaces what the string held and does not
        // append to it. In the failing call at the end it must be emptied as well.
        std::string bytes = "left from before";
        EXPECT_TRUE(platform::ReadFileBytes(support::WizardPath(file).c_str(), c.limit, bytes));
        EXPECT_EQ(bytes, content.substr(0, c.limit)) << c.fileBytes << " bytes, limit " << c.limit;
    }
    std::string bytes = "left from before";
    EXPECT_FALSE(platform::ReadFileBytes(support::WizardPath(dir.Path() / "none.bin").c_str(), 100, bytes));
    EXPECT_EQ(bytes, "");
}

// ---- registry values ----

TEST(Registry, ValueRoundTripAndMissingKeyOrValue) {
    RegistrySandbox sandbox;
    const std::string key = sandbox.Key("KobalWL Utilities");
    uint32_t value = 77;
    EXPECT_EQ(platform::ReadUserDword(key.c_str(), "Dialup", &value), platform::RegResult::NoKey);
    // A failed read leaves the caller's variable alone, so a default put there beforehand
    // survives.
    EXPECT_EQ(value, 77u);

    ASSERT_TRUE(platform::WriteUserDword(key.c_str(), "Dialup", 1));
    // The largest value checks that the data stays unsigned and is not mistaken for an error code
    // or a sign.
    ASSERT_TRUE(platform::WriteUserDword(key.c_str(), "Other", 0xFFFFFFFFu));
    EXPECT_EQ(platform::ReadUserDword(key.c_str(), "Dialup", &value), platform::RegResult::Ok);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(platform::ReadUserDword(key.c_str(), "Other", &value), platform::RegResult::Ok);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_EQ(platform::ReadUserDword(key.c_str(), "Missing", &value), platform::RegResult::NoValue);
    // Creating a key creates its parents, which then exist without values.
    EXPECT_EQ(platform::ReadUserDword(key.substr(0, key.rfind('\\')).c_str(), "Dialup", &value),
              platform::RegResult::NoValue);
    // "KobalWL" is only the beginning of the name of an existing key. Keys are matched by whole
    // components, so this one does not exist.
    EXPECT_EQ(platform::ReadUserDword(sandbox.Key("KobalWL").c_str(), "Dialup", &value), platform::RegResult::NoKey);
}

TEST(Registry, NamesIgnoreCaseAndRewritesReplace) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(platform::WriteUserDword(sandbox.Key("KobalWL Utilities").c_str(), "Dialup", 1));
    // A different spelling must reach the same value. If it made a second entry, the read below
    // could still return the old 1.
    ASSERT_TRUE(platform::WriteUserDword(sandbox.Key("KOBALWL UTILITIES").c_str(), "DIALUP", 0));
    uint32_t value = 77;
    EXPECT_EQ(platform::ReadUserDword(sandbox.Key("kobalwl utilities").c_str(), "dialup", &value),
              platform::RegResult::Ok);
    EXPECT_EQ(value, 0u);
}

// ---- Shift-JIS ----

struct TextPair {
    const char* sjis;
    const char* utf8;
};

TEST(ShiftJis, ConvertsBothWays) {
    // The bytes before "ADSL" stand in a literal of their own because a hex escape takes in every
    // hex digit that follows. Written together, \xa0 would swallow the A and the D.
    const TextPair pairs[] = {
        {"", ""},
        {"sys name Base-1\r\n", "sys name Base-1\r\n"},
        {"\x83\x76\x83\x8d\x83\x6f\x83\x43\x83\x5f", "プロバイダ"},
        {"\x93\xe0\x91\xa0" "ADSL\x83\x82\x83\x66\x83\x80", "内蔵ADSLモデム"},
        {"\xb1\xdd", "ｱﾝ"},             // half-width katakana are single bytes
        {"\x81\x60", "～"},             // the wave dash as code page 932 maps it
        {"C:\\VARNOX\\", "C:\\VARNOX\\"},  // 0x5C stays a backslash
    };
    for (const TextPair& pair : pairs) {
        EXPECT_EQ(platform::SjisToUtf8(pair.sjis), pair.utf8) << pair.utf8;
        EXPECT_EQ(platform::Utf8ToSjis(pair.utf8), pair.sjis) << pair.utf8;
    }
}

TEST(ShiftJis, WhatHasNoFormBecomesOneQuestionMark) {
    EXPECT_EQ(platform::SjisToUtf8("a\x81"), "a?");        // lead byte cut off at the end
    // Only the lead byte is replaced. The blank after it is no valid trail byte and is kept as a
    // character of its own.
    EXPECT_EQ(platform::SjisToUtf8("\x81\x20z"), "? z");  // lead byte without a trail byte
    // The two bytes of é are one character and give one question mark. The four-byte character in
    // the next line does the same, so the count follows characters and not bytes.
    EXPECT_EQ(platform::Utf8ToSjis("caf\xc3\xa9!"), "caf?!");
    EXPECT_EQ(platform::Utf8ToSjis("x\xf0\x9f\x98\x80y"), "x?y");
    // 0xFF cannot occur in UTF-8. It is replaced alone, and decoding picks up again at the next
    // byte.
    EXPECT_EQ(platform::Utf8ToSjis("\xff" "a"), "?a");
}

}  // namespace
