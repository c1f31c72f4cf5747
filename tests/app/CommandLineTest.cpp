// The option table, number reading and the program's paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "AppFixture.h"
#include "app/CommandLine.h"
#include "common/Environment.h"
#include "state/WizardState.h"
#include "support/TempDir.h"
#include "unattended/Unattended.h"

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWizardState(); }
    void Apply(std::vector<std::string> args) {
        args.insert(args.begin(), "vxsyswiz");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ApplyCommandLine(static_cast<int>(argv.size()), argv.data());
    }
};

struct OptionCase {
    std::vector<std::string> args;
    int32_t WizardStateRecord::*field;
    int32_t expected;
};

TEST_F(CommandLineTest, OptionsSetTheirFieldsWithPrefixAndCaseRules) {
    const OptionCase cases[] = {
        {{"/X:120", "/Y:80"}, &WizardStateRecord::WindowLeft, 120},
        {{"/X:120", "/Y:80"}, &WizardStateRecord::WindowTop, 80},
        {{"/x:  -7px"}, &WizardStateRecord::WindowLeft, -7},
        {{"/setup:abc"}, &WizardStateRecord::SetupStage, 0},
        {{"/SETUP:65535"}, &WizardStateRecord::SetupStage, 65535},
        {{"/setup:99999999999"}, &WizardStateRecord::SetupStage, INT32_MAX},
        {{"/DEBUG"}, &WizardStateRecord::DebugMode, 1},
        {{"/debugx"}, &WizardStateRecord::DebugMode, 0},
        {{"/nonrp"}, &WizardStateRecord::NoDeviceMode, 1},
        {{"/normalmode", "/afterinstall"}, &WizardStateRecord::AfterInstall, 1},
        {{"/afterinstall", "/normalmode"}, &WizardStateRecord::AfterInstall, 0},
        {{"/include"}, &WizardStateRecord::BaseTypeOverride, 0},
        {{"/Adapter"}, &WizardStateRecord::BaseTypeOverride, 1},
        {{"/exclude"}, &WizardStateRecord::BaseTypeOverride, 2},
        {{"/adsl"}, &WizardStateRecord::ModemTypeOverride, 1},
        {{"/adsl", "/noadsl"}, &WizardStateRecord::ModemTypeOverride, 0},
        {{"/winnt"}, &WizardStateRecord::OsType, 3},
        {{"/win2k"}, &WizardStateRecord::OsType, 6},
        {{"/win98"}, &WizardStateRecord::OsType, 4},
        {{"/winme"}, &WizardStateRecord::OsType, 7},
        {{"/win95", "unknown", "/winxp"}, &WizardStateRecord::OsType, 1},
        // /hwnd: is taken and changes nothing, even with a number after it.
        {{"/hwnd:1234"}, &WizardStateRecord::WindowLeft, 0},
    };
    for (const OptionCase& c : cases) {
        ResetWizardState();
        Apply(c.args);
        EXPECT_EQ(WizardState.*c.field, c.expected) << ::testing::PrintToString(c.args);
    }
}

TEST_F(CommandLineTest, AnArgumentLongerThanTheWorkBufferIsCut) {
    std::string huge = "/x:" + std::string(5000, '9');
    Apply({huge, "/setup:" + std::string(5000, ' ') + "5"});
    EXPECT_EQ(WizardState.WindowLeft, INT32_MAX);
    EXPECT_EQ(WizardState.SetupStage, 0);  // the digits lie beyond the buffer
}

struct PathCase {
    const char* programDir;
    const char* iniPath;
};

TEST_F(CommandLineTest, IniPathHasExactlyOneSeparatorBeforeTheFileName) {
    const PathCase cases[] = {
        {"C:\\Program Files\\VARNOX\\", "C:\\Program Files\\VARNOX\\VARNOX.INI"},
        {"C:\\Program Files\\VARNOX", "C:\\Program Files\\VARNOX\\VARNOX.INI"},
        {"/opt/varnox/", "/opt/varnox/VARNOX.INI"},
        {"/opt/varnox", "/opt/varnox/VARNOX.INI"},
        // "ソ" ends in the byte of a backslash: it is no separator.
        {"C:\\\x83\x5C", "C:\\\x83\x5C\\VARNOX.INI"},
    };
    for (const PathCase& c : cases) {
        CopyText(WizardState.ProgramDir, c.programDir);
        FormIniPath();
        EXPECT_STREQ(WizardState.IniPath, c.iniPath) << c.programDir;
    }
}

TEST_F(CommandLineTest, ProgramDirIsTheDirectoryOfArgumentZero) {
    SetProgramDir("C:\\VARNOX\\\x83\x5C\\VxSysWiz.exe");
    EXPECT_STREQ(WizardState.ProgramDir, "C:\\VARNOX\\\x83\x5C\\");
    SetProgramDir("/opt/varnox/bin/vxsyswiz-cli");
    EXPECT_STREQ(WizardState.ProgramDir, "/opt/varnox/bin/");
}

// A directory the entry point names gets its separator in its own style, and keeps the
// one it has; a Shift-JIS character whose second byte is a backslash is no separator.
TEST_F(CommandLineTest, ANamedProgramDirEndsWithOneSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/varnox/bin", "/opt/varnox/bin/"},
        {"/opt/varnox/bin/", "/opt/varnox/bin/"},
        {"C:\\VARNOX", "C:\\VARNOX\\"},
        {"C:\\VARNOX\\\x83\x5C", "C:\\VARNOX\\\x83\x5C\\"},
        {"C:\\VARNOX\\", "C:\\VARNOX\\"},
    };
    for (const auto& [named, expected] : cases) {
        UseProgramDir(named);
        EXPECT_STREQ(WizardState.ProgramDir, expected) << named;
    }
}

TEST_F(CommandLineTest, OverlongPathsStayInsideTheirBuffers) {
    const std::string deep = "/" + std::string(1000, 'd') + "/vxsyswiz";
    SetProgramDir(deep.c_str());
    EXPECT_EQ(std::strlen(WizardState.ProgramDir), sizeof WizardState.ProgramDir - 1);
    FormIniPath();
    EXPECT_EQ(std::strlen(WizardState.IniPath), sizeof WizardState.IniPath - 1);
}

}  // namespace

namespace {

// One base, named in one place: the environment when it names the base, else the answers
// (set into the environment for the device library), else the library's own settings
// (the variables stay unset). Answers that name another base than the environment's, by
// address or by port, are refused with both named and the environment left as it was.
TEST(BaseAddressTest, OneBaseNamedInOnePlace) {
    struct Case {
        const char* what;
        const char* envAddress;
        const char* envPort;
        const char* fileAddress;
        const char* filePort;
        bool accepted;
        const char* source;
        const char* address;
        const char* port;
    };
    const Case cases[] = {
        {"environment alone", "127.0.0.1", "2323", "", "", true, "environment", "127.0.0.1", "2323"},
        {"the same base in both", "127.0.0.1", "2323", "127.0.0.1", "02323", true, "environment", "127.0.0.1", "2323"},
        {"answers name part of it", "127.0.0.1", "2323", "127.0.0.1", "", true, "environment", "127.0.0.1", "2323"},
        {"answers without environment", nullptr, nullptr, "127.0.0.2", "23", true, "answers", "127.0.0.2", "23"},
        {"neither: the library decides", nullptr, nullptr, "", "", true, "library", "", ""},
        {"another address", "127.0.0.1", "2323", "127.0.0.2", "2323", false, "", "127.0.0.1", "2323"},
        {"another port", "127.0.0.1", "2323", "127.0.0.1", "23", false, "", "127.0.0.1", "2323"},
        {"a port beside the environment's address", "127.0.0.1", nullptr, "", "2323", false, "", "127.0.0.1", ""},
        {"an address beside the environment's port", nullptr, "2323", "127.0.0.2", "", false, "", "", "2323"},
    };
    for (const Case& c : cases) {
        devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", c.envAddress);
        devlibs::SetEnvVar("VARNOX_BASE_PORT", c.envPort);
        UnattendedAnswers answers;
        answers.Address = c.fileAddress;
        answers.Port = c.filePort;
        BaseTarget target;
        std::string error;
        EXPECT_EQ(PointDeviceLibraryAtBase(answers, target, error), c.accepted) << c.what << ": " << error;
        EXPECT_EQ(devlibs::GetEnvVar("VARNOX_BASE_ADDRESS"), c.address) << c.what;
        EXPECT_EQ(devlibs::GetEnvVar("VARNOX_BASE_PORT"), c.port) << c.what;
        if (c.accepted) {
            EXPECT_EQ(target.Source, c.source) << c.what;
            EXPECT_EQ(target.Address, c.address) << c.what;
            EXPECT_EQ(target.Port, c.port) << c.what;
        } else {
            EXPECT_NE(error.find("VARNOX_BASE_ADDRESS="), std::string::npos) << c.what << ": " << error;
            EXPECT_NE(error.find("Address="), std::string::npos) << c.what << ": " << error;
        }
    }
    devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", nullptr);
    devlibs::SetEnvVar("VARNOX_BASE_PORT", nullptr);
}

}  // namespace

namespace {

// What is not a small regular file is refused with its reason before anything is read:
// a directory, a device that never ends, a file far larger than any answers file, and
// one with a NUL byte (which would cut a value short).
TEST(AnswersFileTest, OnlyASmallRegularFileIsRead) {
    support::TempDir dir("varnox-answers");
    std::filesystem::create_directory(dir.Path() / "a-directory");
    {
        std::ofstream big(dir.File("big.ini"), std::ios::binary);
        big << "[Answers]\n" << std::string(MaxAnswersFileBytes, ';');
        std::ofstream withZero(dir.File("zero-byte.ini"), std::ios::binary);  // "nul.*" names a device on Windows
        withZero << "[Answers]\nPassword=Secret" << '\0' << "99\n";
        std::ofstream(dir.File("shift-jis.ini"), std::ios::binary) << "[Answers]\nLine=adsl\nProvider=\x93\xE0\x91\xA0\n";
        std::ofstream(dir.File("half-pair.ini"), std::ios::binary) << std::string("\xFF\xFE[\0\x3D\xD8", 6);  // "[", half a pair
    }
    struct Case {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {dir.File("a-directory"), "is not a regular file"},
        {dir.File("missing.ini"), "does not exist"},
        {dir.File("big.ini"), "is larger than 1 MiB"},
        {dir.File("zero-byte.ini"), "holds a NUL byte"},
        {dir.File("shift-jis.ini"), "is not UTF-8 text (line 3)"},
        {dir.File("half-pair.ini"), "is not UTF-16 text"},
    };
#ifndef _WIN32
    cases.push_back({"/dev/zero", "is not a regular file"});
#endif
    for (const Case& c : cases) {
        UnattendedAnswers answers;
        std::string error;
        EXPECT_FALSE(LoadAnswers(c.path.c_str(), answers, error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }
}

}  // namespace

namespace {

// The answers as Windows editors save them: UTF-8 with or without a byte-order mark,
// UTF-16LE with its mark ("Unicode"), lines ended by CR LF; every form reads the same.
TEST(AnswersFileTest, Utf8WithOrWithoutMarkAndUtf16LeReadAlike) {
    const std::u16string text =
        u"[Answers]\r\nLine=lan\r\nProvider=\u5185\u8535 \U0001F600\r\nPassword=\"Secret99\"\r\n";
    std::string utf16 = "\xFF\xFE";
    for (char16_t unit : text) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    const std::string utf8 = "[Answers]\r\nLine=lan\r\nProvider=\u5185\u8535 \U0001F600\r\nPassword=\"Secret99\"\r\n";
    const std::pair<const char*, std::string> files[] = {
        {"utf8.ini", utf8},
        {"utf8-mark.ini", "\xEF\xBB\xBF" + utf8},
        {"utf16.ini", utf16},
    };
    support::TempDir dir("varnox-answers");
    for (const auto& [name, bytes] : files) {
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        UnattendedAnswers answers;
        std::string error;
        ASSERT_TRUE(LoadAnswers(dir.File(name).c_str(), answers, error)) << name << ": " << error;
        EXPECT_EQ(answers.Line, LineChoice::Lan) << name;
        EXPECT_EQ(answers.Provider, "\u5185\u8535 \U0001F600") << name;
        EXPECT_EQ(answers.Password, "Secret99") << name;
    }
}

// The lines follow the rules of the profile files: case, blanks, quotes, comments and
// line ends; another section is not read.
TEST(AnswersFileTest, LinesFollowTheProfileFileRules) {
    support::TempDir dir("varnox-answers");
    std::ofstream(dir.File("rules.ini"), std::ios::binary)
        << "; before any section\r\n"
        << "[Other]\r\nMode=pppoe\r\nSomethingElse=1\r\n"  // not an answer, not checked
        << "[ answers ]  ; the section\r\n"
        << "  LINE  =  lan  \r\n"
        << "; Dialup=yes\r\n"
        << "DeviceName=\r\n"                            // empty: not given
        << "Password='Se\"cret'\rAddress=127.0.0.1\r\n"  // a CR alone ends a line
        << "AtmName=\"half\r\n"
        << "[Later]\r\nDialup=yes\r\n";
    UnattendedAnswers answers;
    std::string error;
    ASSERT_TRUE(LoadAnswers(dir.File("rules.ini").c_str(), answers, error)) << error;
    EXPECT_EQ(answers.Line, LineChoice::Lan);
    EXPECT_FALSE(answers.Mode.has_value());
    EXPECT_FALSE(answers.Dialup.has_value());
    EXPECT_EQ(answers.DeviceName, "");
    EXPECT_EQ(answers.Password, "Se\"cret");
    EXPECT_EQ(answers.Address, "127.0.0.1");
    EXPECT_EQ(answers.AtmName, "\"half");
}

// What an administrator mistypes is refused, naming the file, the line and the key,
// instead of leaving a page as it offers itself: a misspelt key, a line that is no
// key=value, a key given twice, a file without [Answers] (or with two), a key before
// any section, a bad value. The reason never repeats a value (a password).
TEST(AnswersFileTest, MistakesAreRefusedWithTheirFileLineAndKey) {
    support::TempDir dir("varnox-answers");
    struct Case {
        const char* body;
        const char* reason;
    };
    const Case cases[] = {
        {"[Answers]\nLine=adsl\nProvder=eAccess PPPoE\n", ", line 3: unknown key Provder"},
        {"[Answers]\r\nDevcieName=Office-1\r\n", ", line 2: unknown key DevcieName"},
        {"[Answers]\nPassword=Secret99\nSecret99\n", ", line 3: not a key=value line"},
        {"[Answers]\n=Secret99\n", ", line 2: not a key=value line"},
        {"[Answers]\nLine=adsl\n\nline=lan\n", ", line 4: line is given again (first on line 2)"},
        {"[Answers]\nPassword=Secret99\nPASSWORD=Secret98\n", ", line 3: PASSWORD is given again"},
        {"[Answer]\nLine=adsl\n", " has no [Answers] section"},
        {"Line=adsl\n", ", line 1: Line stands before the [Answers] section"},
        {"[Answers]\nLine=adsl\n[Answers]\nDialup=yes\n", ", line 3: a second [Answers] section"},
        {"[Answers] Line=adsl\n", ", line 1: text after the section header"},
        {"[Answers]\n; comment\nDialup=maybe\n", ", line 3: Dialup must be yes or no"},
        {"[Answers]\nPort=23a\n", ", line 2: Port must be a number"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.File("site.ini"), std::ios::binary) << c.body;
        UnattendedAnswers answers;
        std::string error;
        EXPECT_FALSE(LoadAnswers(dir.File("site.ini").c_str(), answers, error)) << c.body;
        EXPECT_NE(error.find("the answers file " + dir.File("site.ini") + c.reason), std::string::npos)
            << c.body << "-> " << error;
        EXPECT_EQ(error.find("Secret9"), std::string::npos) << error;
    }
}

// A profile file the wizard could not read stops an unattended run before it starts,
// with its reason and the exit code of a bad answers file, instead of the wizard going on
// without the service account and the provider profiles (or showing a library's text).
using ProfileFileRunTest = AppFixture;

TEST_F(ProfileFileRunTest, AnUnreadableProfileFileStopsTheRunWithItsReason) {
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& ini);
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a directory", [](const std::filesystem::path& ini) { std::filesystem::create_directory(ini); },
         "VARNOX.INI is not a regular file"},
        {"a huge file",
         [](const std::filesystem::path& ini) {
             std::ofstream(ini, std::ios::binary) << "[VARNOX]\r\n";
             std::filesystem::resize_file(ini, MaxProfileFileBytes + 1);
         },
         "VARNOX.INI is larger than 1 MiB"},
    };
#ifndef _WIN32
    cases.push_back({"a pipe", [](const std::filesystem::path& ini) { mkfifo(ini.string().c_str(), 0600); },
                     "VARNOX.INI is not a regular file"});
#endif
    for (const Case& c : cases) {
        const std::filesystem::path programDir = TempDir() / c.what;
        std::filesystem::create_directory(programDir);
        c.make(programDir / AppStrings[AppIniFile]);
        std::string program = (programDir / "vxsyswiz-cli").string();
        char* argv[] = {program.data(), nullptr};
        UnattendedAnswers answers;
        std::ostringstream out;
        UnattendedRun run(answers, front, out);
        EXPECT_EQ(run.Run(1, argv), UnattendedUsage) << c.what << ": " << run.Failure();
        EXPECT_NE(run.Failure().find(c.reason), std::string::npos) << c.what << ": " << run.Failure();
        EXPECT_TRUE(front.MessageBoxes().empty()) << c.what;
    }
}

}  // namespace

namespace {

// Standard input as a stream holding these bytes.
std::FILE* InputOf(const support::TempDir& dir, const std::string& bytes) {
    const std::string path = dir.File("stdin");
    std::ofstream(path, std::ios::binary) << bytes;
    return std::fopen(path.c_str(), "rb");
}

// Several sources: a key of a later one replaces the earlier one (an empty value too),
// the others stay; standard input reads like a file; each source is refused on its own
// terms, named when there are several.
TEST(AnswersFileTest, LaterSourcesOverrideEarlierOnes) {
    support::TempDir dir("varnox-answers");
    std::ofstream(dir.File("site.ini"), std::ios::binary)
        << "[Answers]\nLine=adsl\nDeviceName=Office-1\nProvider=eAccess PPPoE\nDialup=yes\n";
    std::ofstream(dir.File("line.ini"), std::ios::binary) << "[Answers]\nLine=lan\nProvider=\n";
    std::ofstream(dir.File("typo.ini"), std::ios::binary) << "[Answers]\nDialup=maybe\n";

    UnattendedAnswers answers;
    std::string error;
    std::FILE* input = InputOf(dir, "\xEF\xBB\xBF[Answers]\r\nPassword=Secret99\r\nDeviceName=Office-2\r\n");
    ASSERT_TRUE(LoadAnswers({dir.File("site.ini"), "-", dir.File("line.ini")}, answers, error, input)) << error;
    std::fclose(input);
    EXPECT_EQ(answers.Line, LineChoice::Lan);
    EXPECT_EQ(answers.DeviceName, "Office-2");
    EXPECT_EQ(answers.Password, "Secret99");
    EXPECT_EQ(answers.Provider, "");
    EXPECT_EQ(answers.Dialup, true);

    struct Case {
        std::vector<std::string> sources;
        std::string input;
        std::string reason;
    };
    const Case refused[] = {
        {{dir.File("site.ini"), "-", "-"}, "[Answers]\n", "standard input can give answers once"},
        // A bad value is refused even where a later source would replace it.
        {{dir.File("typo.ini"), dir.File("site.ini")}, "", "the answers file " + dir.File("typo.ini") + ", line 2: Dialup"},
        {{dir.File("site.ini"), "-"}, "[Answers]\nLine=dsl\n", "standard input, line 2: Line must be"},
        // Every source is strict on its own, standard input as well.
        {{dir.File("site.ini"), "-"}, "[Answers]\nProvder=x\n", "standard input, line 2: unknown key Provder"},
        {{dir.File("site.ini"), "-"}, "Password=Secret99\n", "standard input, line 1: Password stands before"},
        {{"-"}, "", "standard input has no [Answers] section"},
        {{"-"}, "[Answers]\nPassword=Se\x82\xA0\n", "standard input is not UTF-8 text (line 2)"},
        {{"-"}, "[Answers]\n" + std::string(MaxAnswersFileBytes, ';'), "is larger than 1 MiB"},
    };
    for (const Case& c : refused) {
        std::FILE* in = InputOf(dir, c.input);
        UnattendedAnswers ignored;
        EXPECT_FALSE(LoadAnswers(c.sources, ignored, error, in)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        std::fclose(in);
    }
}

}  // namespace
