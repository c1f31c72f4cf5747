/*
 * Checks what the report log writes to disk and how held passwords are masked in it. The fixture
 * moves into a fresh directory and clears the global WizardState around each test; the tests then
 * set passwords or modes there, call the logging functions and compare the whole file byte for
 * byte. MaskSecrets is also tested directly, without a file.
 */
#include "state/ReportLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "state/WizardState.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh directory, as the log lands in the current directory.
class ReportLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // WizardState is global, so passwords or a debug mode left by an earlier test would change
        // what is logged.
        ResetWizardState();
        previousDir_ = fs::current_path();
        // Unique per process: the same tests may run at once from several build trees.
        dir_ = fs::temp_directory_path() /
               ("varnox-reportlog-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The directory must be left before it is deleted, as Windows does not remove a process's
        // current directory.
        fs::current_path(previousDir_);
        fs::remove_all(dir_);
        ResetWizardState();
    }
    std::string LogContent() const {
        // Binary mode keeps CR LF as written. A log that was never created reads as an empty
        // string.
        std::ifstream in(dir_ / AppStrings[AppLogFile], std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path previousDir_;
    fs::path dir_;
};

const std::string Heading = "<\x83\x66\x81\x5B\x83\x5E\x8E\xF3\x90\x4D>\r\n";

TEST_F(ReportLogTest, PasswordCommandReplyIsLoggedWithThePasswordMasked) {
    // Eight characters, so each echo of it becomes eight asterisks: a mask keeps the length of the
    // secret.
    CopyText(WizardState.NewPassword, "Secr3t99");
    // The base echoes the command, then answers; the Japanese text must pass unchanged.
    const std::string reply =
        "admin ,Secr3t99,Secr3t99\r\n\x90\xDD\x92\xE8 OK\r\n>";
    AppendReport(ReportHeadingReceived, reply.c_str());

    EXPECT_EQ(LogContent(),
              Heading + "admin ,********,********\r\n\x90\xDD\x92\xE8 OK\r\n>");
}

TEST_F(ReportLogTest, EntriesAndStartLinesOfTwoRunsAccumulate) {
    const platform::LocalTime time = {2002, 7, 15, 9, 5, 3};
    WizardState.OsType = 6;
    WriteReportStartLine(time);
    AppendReport(ReportHeadingReceived, "first\r\n>");
    // An empty heading with an empty text adds nothing to the log, whereas the heading with an
    // empty text further down is still written.
    AppendReport("", "");
    WizardState.OsType = 4;
    WriteReportStartLine(time);
    AppendReport(ReportHeadingReceived, "");

    EXPECT_EQ(LogContent(),
              "\r\n-------- Report Log Start [OSType:06] (2002/07/15 09:05:03) --------\r\n" +
                  Heading + "first\r\n>" +
                  "\r\n-------- Report Log Start [OSType:04] (2002/07/15 09:05:03) --------\r\n" +
                  Heading);
}

TEST_F(ReportLogTest, SecretRunningAcrossBothTextsIsMasked) {
    CopyText(WizardState.LoginPassword, "bc");
    // Neither argument contains "bc" by itself; it appears only in the joined "abcd", so masking
    // has to work on the joined entry.
    AppendReport("ab", "cd");
    EXPECT_EQ(LogContent(), "a**d");
}

TEST(MaskSecrets, HidesEveryOccurrenceOfEverySecret) {
    struct Case {
        const char* what;
        const char* newPassword;
        const char* loginPassword;
        const char* servicePassword;
        std::string entry;
        std::string expected;
    };
    // In "xaaay" the secret "aa" matches at offsets 1 and 2, so all three letters are hidden. In
    // "password12" the longer secret covers nine characters and leaves the 2; masking "pass" first
    // and searching the altered text would leave "word1" readable.
    const Case cases[] = {
        {"no secrets held", "", "", "", "admin ,,\r\n>", "admin ,,\r\n>"},
        {"overlapping occurrences", "aa", "", "", "xaaay aa", "x***y **"},
        {"one secret inside another", "pass", "password1", "", "password12 pass",
         "*********2 ****"},
        {"same secret twice held", "abc", "abc", "", "abcabc", "******"},
        {"service password", "", "", "q#7Zp", "ID q#7Zp\r\n", "ID *****\r\n"},
        {"case differs: not the secret", "Secret", "", "", "secret", "secret"},
    };
    for (const Case& c : cases) {
        ResetWizardState();
        CopyText(WizardState.NewPassword, c.newPassword);
        CopyText(WizardState.LoginPassword, c.loginPassword);
        CopyText(WizardState.ServiceAccount.Password, c.servicePassword);
        EXPECT_EQ(MaskSecrets(c.entry), c.expected) << c.what;
    }
    // Leaves no secret behind for tests that run later.
    ResetWizardState();
}

}  // namespace

namespace {

TEST_F(ReportLogTest, IgnoredFailuresAreTracedOnlyInDebugModeAndMasked) {
    CopyText(WizardState.LoginPassword, "pw123");
    TraceIgnoredFailure("not in debug mode");
    // Outside debug mode nothing may be written.
    EXPECT_EQ(LogContent(), "");

    WizardState.DebugMode = 1;
    TraceIgnoredFailure("time: the base did not take pw123");
    EXPECT_EQ(LogContent(), "[ignored] time: the base did not take *****\r\n");
}

}  // namespace
