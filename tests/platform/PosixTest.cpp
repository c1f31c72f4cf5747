// POSIX-only behaviour: the file-backed registry under crashes and concurrent writers,
// the lock file across processes, and where files go.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "TestSupport.h"

using namespace std::string_literals;
#include "platform/Platform.h"

using platform_test::RegistrySandbox;
using platform_test::ScratchDir;

namespace {

const char* kKey = "Software\\VarnoxTest\\Values";

// Worked out on each call, because every RegistrySandbox moves the configuration directory and a
// remembered path would go stale.
std::string StoreFile() { return platform::UserConfigDir() + "/registry"; }

std::string ValueName(int index) { return "v" + std::to_string(index); }

// Gives each index used here a different value and none of them zero: 0 gives 1, 1 gives 7920. A
// value that was zeroed or stored under the wrong name is therefore noticed.
uint32_t ValueData(int index) { return static_cast<uint32_t>(index) * 7919u + 1u; }

// Writes values 0..count-1, reporting each stored index on the pipe.
[[noreturn]] void WriteValuesAndReport(int reportFd, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        // The index goes to the pipe only after the write has returned, so every index the parent
        // reads stands for a finished write. The child leaves through _exit so that it runs
        // neither the parent's destructors nor the rest of the test program.
        if (!platform::WriteUserDword(kKey, ValueName(i).c_str(), ValueData(i))) _exit(2);
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(3);
    }
    _exit(0);
}

// The last index the writer reported before it ended, or -1.
int LastReported(int readFd) {
    int last = -1;
    int index = 0;
    while (read(readFd, &index, sizeof index) == sizeof index) last = index;
    return last;
}

TEST(FileRegistry, WriterKilledMidWriteLeavesEveryEarlierValue) {
    // The fixed seed repeats the same delays in every run, though where exactly the kill lands
    // still depends on scheduling.
    std::mt19937 random(20240601);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A new store for every round. Values left from an earlier round would make unfinished
        // writes look complete.
        RegistrySandbox sandbox;
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(report[0]);
            WriteValuesAndReport(report[1], 0, 100000);
        }
        // The parent must give up its own copy of the write end. While it stays open, the read in
        // LastReported would never see the end of the pipe and would wait forever.
        close(report[1]);
        usleep(std::uniform_int_distribution<useconds_t>(2000, 60000)(random));
        kill(writer, SIGKILL);
        // Once the writer has been reaped, no further write can change the store during the
        // checks. The indices it sent stay readable in the pipe after its death.
        waitpid(writer, nullptr, 0);
        const int last = LastReported(report[0]);
        close(report[0]);

        // If the kill came before the first report, last is -1 and the loop checks nothing.
        for (int i = 0; i <= last; ++i) {
            uint32_t value = 0;
            ASSERT_EQ(platform::ReadUserDword(kKey, ValueName(i).c_str(), &value), platform::RegResult::Ok) << i;
            ASSERT_EQ(value, ValueData(i)) << i;
        }
        // The write under way when the kill came is either wholly there or not at all.
        uint32_t value = 0;
        const platform::RegResult pending = platform::ReadUserDword(kKey, ValueName(last + 1).c_str(), &value);
        if (pending == platform::RegResult::Ok) {
            EXPECT_EQ(value, ValueData(last + 1));
        }
        uint32_t beyond = 0;
        // The writer reports last + 1 before it starts on last + 2, so that value cannot have been
        // begun and must not be found.
        EXPECT_NE(platform::ReadUserDword(kKey, ValueName(last + 2).c_str(), &beyond), platform::RegResult::Ok);
        // And the store still takes writes.
        EXPECT_TRUE(platform::WriteUserDword(kKey, "after", 5));
    }
}

TEST(FileRegistry, ConcurrentWritersKeepEachOthersValues) {
    RegistrySandbox sandbox;
    constexpr int kPerWriter = 60;
    pid_t writers[3];
    for (int w = 0; w < 3; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            // Each writer has its own range, 0 to 59, 60 to 119 and 120 to 179, and its reports
            // are thrown away. The child never returns to the loop, as the call ends in _exit.
            WriteValuesAndReport(open("/dev/null", O_WRONLY), w * kPerWriter, kPerWriter);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int i = 0; i < 3 * kPerWriter; ++i) {
        uint32_t value = 0;
        // A writer that rewrote the store from an outdated copy would drop values of the other
        // two, and one of the 180 reads would fail here.
        ASSERT_EQ(platform::ReadUserDword(kKey, ValueName(i).c_str(), &value), platform::RegResult::Ok) << i;
        EXPECT_EQ(value, ValueData(i));
    }
}

TEST(FileRegistry, StoredDataIsReadAsTheWindowsRegistryWould) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(platform::WriteUserDword("Software\\Other", "x", 1));  // creates the directory
    {
        // Replaces the store with handwritten text, to cover forms WriteUserDword is not used to
        // produce here: a comment, binary data, an escaped quote and a line that is no value.
        FILE* file = std::fopen(StoreFile().c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("; per-user values\n"
                   "[Software\\Orvan\\KobalWL Utilities]\n"
                   "\"Dialup\"=dword:00000001\n"
                   "\"Short\"=hex:34,12\n"
                   "\"Long\"=hex:01,02,03,04,05\n"
                   "\"Quote\\\"d\"=dword:0000002a\n"
                   "not a value line\n",
                   file);
        std::fclose(file);
    }
    // Spelled in lower case while the file has capitals, so each read below also relies on names
    // ignoring case.
    const char* key = "software\\orvan\\kobalwl utilities";
    uint32_t value = 0;
    EXPECT_EQ(platform::ReadUserDword(key, "Dialup", &value), platform::RegResult::Ok);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(platform::ReadUserDword(key, "Short", &value), platform::RegResult::Ok);
    // The bytes 34,12 are taken with the low one first, which gives 0x1234.
    EXPECT_EQ(value, 0x1234u);  // zero-extended
    // Five bytes do not fit into the four of a DWORD, and the read says so without cutting them
    // short.
    EXPECT_EQ(platform::ReadUserDword(key, "Long", &value), platform::RegResult::TooLong);
    EXPECT_EQ(platform::ReadUserDword(key, "Quote\"d", &value), platform::RegResult::Ok);
    EXPECT_EQ(value, 42u);

    // A rewrite keeps what it did not touch.
    ASSERT_TRUE(platform::WriteUserDword(key, "Dialup", 0));
    EXPECT_EQ(platform::ReadUserDword(key, "Long", &value), platform::RegResult::TooLong);
    EXPECT_EQ(platform::ReadUserDword(key, "Quote\"d", &value), platform::RegResult::Ok);
    EXPECT_EQ(platform::ReadUserDword(key, "Dialup", &value), platform::RegResult::Ok);
    EXPECT_EQ(value, 0u);
    // The store is made of lines, so a line break in a name would split the entry. Such a name is
    // refused.
    EXPECT_FALSE(platform::WriteUserDword(key, "Two\nLines", 1));
}

TEST(FileRegistry, UnreadableStoreIsAFailureNotAMissingKey) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(platform::WriteUserDword(kKey, "a", 1));
    // A directory in the store's place cannot be read even by root.
    ASSERT_EQ(unlink(StoreFile().c_str()), 0);
    ASSERT_EQ(mkdir(StoreFile().c_str(), 0700), 0);
    uint32_t value = 0;
    EXPECT_EQ(platform::ReadUserDword(kKey, "a", &value), platform::RegResult::Failed);
    EXPECT_FALSE(platform::WriteUserDword(kKey, "b", 2));
    rmdir(StoreFile().c_str());
}

TEST(ConfigDir, OverrideThenXdgThenHome) {
    // Copied into strings because setenv may invalidate what getenv returned. Unset and empty are
    // both saved as "" and both come back as unset.
    const std::string saved[] = {getenv("VARNOX_CONFIG_DIR") ? getenv("VARNOX_CONFIG_DIR") : "",
                                 getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "",
                                 getenv("HOME") ? getenv("HOME") : ""};
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    setenv("VARNOX_CONFIG_DIR", "/override", 1);
    EXPECT_EQ(platform::UserConfigDir(), "/override");
    unsetenv("VARNOX_CONFIG_DIR");
    EXPECT_EQ(platform::UserConfigDir(), "/xdg/varnox");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(platform::UserConfigDir(), "/home/someone/.config/varnox");
    const char* names[] = {"VARNOX_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i].empty()) unsetenv(names[i]);
        else setenv(names[i], saved[i].c_str(), 1);
    }
}

TEST(InstanceLockFile, HeldByAnotherProcessUntilItDies) {
    RegistrySandbox sandbox;
    const char* name = "VARNOX Basic Setting";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The lock is taken after the fork, so it belongs to the child alone. The byte sent
        // through the pipe makes the parent wait until the attempt has been made and tells it how
        // it went.
        const char held = platform::AcquireInstanceLock(name) ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    EXPECT_EQ(platform::AcquireInstanceLock(name), nullptr);
    kill(holder, SIGKILL);  // never released: the kernel must drop the lock
    // Waiting until the child is gone matters: kill only sends the signal, and the lock might
    // still be held when the parent tries for it.
    waitpid(holder, nullptr, 0);
    platform::InstanceLock* mine = platform::AcquireInstanceLock(name);
    EXPECT_NE(mine, nullptr);
    platform::ReleaseInstanceLock(mine);
    close(ready[0]);
    close(ready[1]);
}

const char* lastFrontTitle = nullptr;
bool RecordFront(const char* title) {
    // Keeps the pointer and not a copy, so the title has to outlive the comparison in the test.
    lastFrontTitle = title;
    return std::strcmp(title, "known") == 0;
}

TEST(BringToFront, AsksTheRegisteredHandler) {
    EXPECT_FALSE(platform::BringWindowToFrontByTitle("known"));  // no handler yet
    platform::SetBringToFrontHandler(RecordFront);
    EXPECT_TRUE(platform::BringWindowToFrontByTitle("known"));
    EXPECT_FALSE(platform::BringWindowToFrontByTitle("other"));
    EXPECT_STREQ(lastFrontTitle, "other");
    // The handler is global, so it is taken out again. Without one, the answer is false even for a
    // title the handler would accept.
    platform::SetBringToFrontHandler(nullptr);
    EXPECT_FALSE(platform::BringWindowToFrontByTitle("known"));
}

TEST(LibraryName, MapsTheWindowsFileName) {
    EXPECT_EQ(platform::NativeLibraryName("QLNSYS.dll"), "libqlnsys.so");
    EXPECT_EQ(platform::NativeLibraryName("VxStat.dll"), "libvxstat.so");
    EXPECT_EQ(platform::NativeLibraryName("VxStat.DLL"), "libvxstat.so");
    EXPECT_EQ(platform::NativeLibraryName("..\\x/VxStat.dll"), "libvxstat.so");  // never a path
}

// Our reader never cuts a double-byte character in two, where some versions of the
// system leave half of one behind.
TEST(ProfileReader, CutsOnCharacterBoundaries) {
    ScratchDir dir;
    dir.Write("p.ini", "[\x83\x41\x83\x43]\nk=\x83\x41\x83\x43\x83\x45\n");
    const std::string path = dir.File("p.ini");
    char buf[16];
    // Four bytes leave room for three and a NUL. The third would be the first half of the second
    // character, so the text stops after two.
    EXPECT_EQ(platform::ReadProfileString("\x83\x41\x83\x43", "k", "", buf, 4, path.c_str()), 2u);
    EXPECT_EQ(std::string(buf), "\x83\x41");
    // The filling shows which bytes the call really writes, as a buffer that held zeros already
    // would prove nothing.
    std::memset(buf, '#', sizeof buf);
    // The whole list needs six bytes: four for the name, its NUL and the closing NUL. With five,
    // the name is cut to one character, and the result counts its two bytes and its NUL. The rest
    // of the buffer is zeroed.
    EXPECT_EQ(platform::ReadProfileSectionNames(buf, 5, path.c_str()), 3u);
    EXPECT_EQ(std::string(buf, 5), "\x83\x41\0\0\0"s);
}

}  // namespace

namespace {

// A report-log entry that could not be written reaches the terminal readable: UTF-8,
// each line ended by LF alone.
TEST(DebugOutput, ShiftJisWithCrLfReachesStandardErrorAsUtf8Lines) {
    const std::string sjisEntry = "<\x83\x66\x81\x5B\x83\x5E\x8E\xF3\x90\x4D>\r\nline two\r\n";  // <データ受信>
    ::testing::internal::CaptureStderr();
    platform::DebugOutput(sjisEntry);
    platform::DebugOutput("no line end");
    // The entry that ends in CR LF gains no extra empty line, while the text without a line end is
    // given one.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "<データ受信>\nline two\nno line end\n");
}

}  // namespace
