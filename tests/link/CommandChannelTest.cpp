/*
 * Runs shell and modem commands through CommandChannel against a scripted base on a simulated
 * clock, so time-outs of many seconds are checked to the millisecond without waiting. A test
 * queues the reply as chunks, sends a command, then compares the result, the reply text and what
 * the fake recorded. The result is the index of the ending that matched, 0 for the prompt or OK
 * and 1 for ERROR, or NoMatch. Tests with several rows install the fake again for each one, which
 * drops unread bytes and restores its settings. The reply has to be queued before the command,
 * since the command returns only when it has ended.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FakeBase.h"
#include "link/CommandChannel.h"
#include "link/LinkHost.h"
#include "state/ReportLog.h"
#include "state/WizardState.h"
#include "support/TempDir.h"

using fake::Chunk;
using fake::Script;

namespace {

// The channel is made once per test and outlives the repeated fake::Install calls in the loops.
// Rows that share it therefore also check that a command starts with no reply text or half-matched
// ending from the one before.
class CommandChannelTest : public ::testing::Test {
protected:
    void SetUp() override { fake::Install(); }
    void TearDown() override { fake::Uninstall(); }

    int Shell(const char* command, int timeoutMs = 3000) { return channel.SendShellCommand(command, timeoutMs); }
    int At(const char* command, int timeoutMs = 3000) { return channel.SendAtCommand(command, timeoutMs); }
    std::string Reply() const { return channel.Reply(); }

    CommandChannel channel;
};

// Each chunk of a script is a delay in milliseconds after the previous chunk, then its bytes. Four
// chunks of 2500 ms thus take 10 seconds and still pass a 3000 ms time-out, because that counts
// silence and not the whole command.
struct ShellCase {
    const char* name;
    Script script;
    int result;
    const char* reply;
};

// Timeout 3000 ms throughout.
const ShellCase ShellCases[] = {
    {"prompt ends the command", {{10, "show sys\r\nNAME ... base\r\n>"}}, 0,
     "show sys\r\nNAME ... base\r\n>"},
    {"second CR restarts the prompt match", {{0, "x\r\r\n>"}}, 0, "x\r\r\n>"},
    {"idle time restarts with every byte",
     {{2500, "a"}, {2500, "b"}, {2500, "c"}, {2500, "\r\n>"}}, 0, "abc\r\n>"},
    {"silence beyond the time-out keeps what arrived", {{100, "part"}, {3100, "\r\n>"}},
     NoMatch, "part"},
    {"zero byte is no byte and keeps the idle time running",
     {{0, "a"}, {2000, std::string(1, '\0')}, {1500, "\r\n>"}}, NoMatch, "a"},
    {"a real byte at the same moment does restart it",
     {{0, "a"}, {2000, "z"}, {1500, "\r\n>"}}, 0, "az\r\n>"},
    {"ERROR text drained while bytes keep coming",
     {{0, "ERROR"}, {400, ": bad"}, {450, " value\r\n>"}, {499, "!"}, {501, "late"}}, 1,
     "ERROR: bad value\r\n>!"},
    {"nothing at all", {}, NoMatch, ""},
};

// In the zero-byte row the silence runs on through the zero, 2000 + 1500 = 3500 ms, and exceeds
// 3000; with a real byte there it is only 1500. In the ERROR row the drain ends after 500 ms of
// silence: "!" comes after 499 ms and is kept, "late" after 501 ms is not. The prompt inside the
// drained text does not end it.
TEST_F(CommandChannelTest, ShellRepliesEndAsExpected) {
    for (const ShellCase& c : ShellCases) {
        SCOPED_TRACE(c.name);
        fake::Install();
        fake::QueueReply(c.script);
        EXPECT_EQ(Shell("show sys"), c.result);
        EXPECT_EQ(Reply(), c.reply);
    }
}

// The result is the position in `patterns`, so the order of the list decides both the number
// returned and a tie between patterns of equal length.
struct MatchCase {
    const char* name;
    const char* patterns[2];
    const char* input;
    int result;
};

const MatchCase MatchCases[] = {
    {"longer pattern completing on the same byte wins", {"b>", "ab>"}, "ab>", 1},
    {"longer one wins also when listed first", {"ab>", "b>"}, "ab>", 0},
    {"equal length: the earlier entry", {"k>", "k>"}, "k>", 0},
};

TEST_F(CommandChannelTest, PatternsCompletingOnTheSameByte) {
    for (const MatchCase& c : MatchCases) {
        SCOPED_TRACE(c.name);
        // The endings are given to the constructor, so each row needs its own channel; the
        // fixture's has the default ones.
        CommandChannel own(MakeEndings(c.patterns[0], c.patterns[1]), ModemEndings());
        fake::Install();
        fake::QueueReply({{0, c.input}});
        EXPECT_EQ(own.SendShellCommand("cmd", 100), c.result);
    }
}

// The callers pass the bare command. The channel adds the CR, and for modem commands the leading
// AT, so an empty shell command is sent as a lone CR.
TEST_F(CommandChannelTest, SendsOneLineAfterThePause) {
    fake::QueueReply({{0, "\r\n>"}});
    EXPECT_EQ(Shell("show pppoe hub"), 0);
    fake::QueueReply({{0, "\r\n>"}});
    EXPECT_EQ(Shell(""), 0);
    fake::QueueReply({{0, "\nOK\r"}});
    EXPECT_EQ(At("~I98"), 0);
    EXPECT_EQ(fake::SentLines(), (std::vector<std::string>{"show pppoe hub\r", "\r", "AT~I98\r"}));
}

TEST_F(CommandChannelTest, PausesBeforeSending) {
    uint32_t start = fake::Now();
    fake::QueueReply({{0, "\r\n>"}});
    Shell("show sys");
    EXPECT_GE(fake::LastSendTime() - start, 50u);
}

// No reply is queued for the second command: it is answered wholly by what the first left unread.
// The channel must therefore neither read past an ending nor throw away pending input before it
// sends.
TEST_F(CommandChannelTest, BytesAfterTheEndingWaitForTheNextCommand) {
    fake::QueueReply({{0, "one\r\n>two\r\n>"}});
    EXPECT_EQ(Shell("a"), 0);
    EXPECT_EQ(Reply(), "one\r\n>");
    EXPECT_EQ(Shell("b"), 0);
    EXPECT_EQ(Reply(), "two\r\n>");
}

TEST_F(CommandChannelTest, FullBufferWithoutPatternIsNoMatch) {
    fake::QueueReply({{0, std::string(5000, 'x')}});
    EXPECT_EQ(Shell("show sys"), NoMatch);
    EXPECT_EQ(std::strlen(channel.Reply()), 4095u);
    // The 905 bytes that did not fit stay in the connection; reading stops once the reply is full.
    EXPECT_EQ(fake::PendingBytes(), 5000u - 4095u);
}

TEST_F(CommandChannelTest, ErrorDrainStopsWhenTheBufferIsFull) {
    fake::QueueReply({{0, "ERROR"}, {10, std::string(5000, 'e')}});
    // ERROR has matched before the buffer fills, so the result stays 1. The 5 bytes of ERROR and
    // 4090 of the drained ones make up the 4095.
    EXPECT_EQ(Shell("x"), 1);
    EXPECT_EQ(std::strlen(channel.Reply()), 4095u);
}

// A closed connection never answers: the command ends at the first report of it, with
// what had arrived and the time-out's result, instead of polling until the time-out.
TEST_F(CommandChannelTest, ClosedConnectionEndsTheCommandAtOnce) {
    struct Case {
        const char* name;
        Script script;
        int result;
        const char* reply;
    };
    const Case cases[] = {
        {"closed before any reply", {}, NoMatch, ""},
        {"closed in the middle of the reply", {{0, "show sys\r\nNAME"}}, NoMatch, "show sys\r\nNAME"},
        {"closed while the ERROR text drains", {{0, "ERROR: bad"}}, 1, "ERROR: bad"},
    };
    for (const Case& c : cases) {
        fake::Install();
        fake::QueueReply(c.script);
        // Bytes already queued are still delivered; the close is reported only after them. That is
        // how the second row gets its partial reply.
        fake::CloseConnection();
        const uint32_t start = fake::Now();
        // The long time-out makes a channel that goes on polling stand out: it would take 30
        // seconds, where less than 100 ms is allowed.
        EXPECT_EQ(Shell("show sys", 30000), c.result) << c.name;
        EXPECT_EQ(Reply(), c.reply) << c.name;
        EXPECT_EQ(fake::ClosedReceives(), 1) << c.name;
        EXPECT_LT(fake::Now() - start, 100u) << c.name;
    }
}

// The library is asked to wait out the time the command has left: a silent base costs
// one wait per time-out instead of a wake-up every few milliseconds, the time-out still
// ends on the millisecond, and a byte is taken the moment it comes.
// The library waits at most a second per call (the channel then looks at its own clock).
TEST_F(CommandChannelTest, SilenceIsWaitedOutInWaitsOfUpToASecondThatEndOnTime) {
    struct Case {
        const char* name;
        Script script;
        int timeoutMs;
        int result;
        // A time-out ends when the silence exceeds it, hence the extra millisecond: 3001 for 3000.
        // With part of a reply at 1000 ms and a time-out of 15000 the end is 1000 + 15001 = 16001.
        uint32_t endsAfterSendMs;
        // Waits that came back without a byte. 3000 ms of silence takes three waits of a second
        // and a fourth for the last millisecond. In the ERROR row the first wait is cut short by
        // the text at 400 ms and does not count, and the 501 ms after it are one wait.
        int emptyWaits;
    };
    const Case cases[] = {
        {"silent base, short time-out", {}, 3000, NoMatch, 3001, 4},
        {"silent base, long time-out", {}, 30000, NoMatch, 30001, 31},
        {"silence after part of the reply", {{1000, "show sys"}}, 15000, NoMatch, 16001, 17},
        {"a late reply is taken when it comes", {{2999, "\r\n>"}}, 3000, 0, 2999, 2},
        {"a dripping reply, one byte a second", {{0, "x"}, {1000, "\r"}, {1000, "\n"}, {1000, ">"}},
         3000, 0, 3000, 3},
        {"ERROR text drained until 500 ms of silence", {{0, "ERROR"}, {400, ": bad"}}, 3000, 1,
         400 + 501, 1},
    };
    for (const Case& c : cases) {
        fake::Install();
        fake::QueueReply(c.script);
        EXPECT_EQ(Shell("show sys", c.timeoutMs), c.result) << c.name;
        EXPECT_EQ(fake::Now() - fake::LastSendTime(), c.endsAfterSendMs) << c.name;
        EXPECT_EQ(fake::EmptyWaits(), c.emptyWaits) << c.name;
    }
}

// A program processes its window messages while a command waits: the callback runs at
// least every interval however the reply comes (silence, a trickle, an ERROR text
// draining), and the command ends as it would without it.
TEST_F(CommandChannelTest, WhileWaitingCallbackRunsOnTimeAndChangesNothing) {
    constexpr uint32_t IntervalMs = 250;
    struct Case {
        const char* name;
        Script script;
        int timeoutMs;
    };
    Script trickle;
    // Eleven bytes 90 ms apart make a reply of 990 ms in which no single wait reaches the 250 ms
    // interval. The callback has to follow the time since its last run, not just waits that end
    // empty.
    for (char c : std::string("show sys\r\n>")) trickle.push_back({90, std::string(1, c)});
    const Case cases[] = {
        {"silent base", {}, 3000},
        {"a reply trickling in faster than the interval", trickle, 3000},
        {"silence after part of the reply", {{400, "show"}}, 1000},
        {"ERROR text drained", {{0, "ERROR"}, {300, ": bad"}, {200, " value"}}, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Install();
        fake::QueueReply(c.script);
        // The same script is first run without a callback. Its result, reply and duration are the
        // expected values for the second run, so the rows need not state them.
        CommandChannel plain;
        const int plainResult = plain.SendShellCommand("show sys", c.timeoutMs);
        const uint32_t plainTookMs = fake::Now() - fake::LastSendTime();

        fake::Install();
        fake::QueueReply(c.script);
        std::vector<uint32_t> calls;
        CommandChannel waiting;
        waiting.SetWhileWaiting(
            [&calls] {
                calls.push_back(fake::Now());
                return true;
            },
            IntervalMs);
        EXPECT_EQ(waiting.SendShellCommand("show sys", c.timeoutMs), plainResult);
        EXPECT_STREQ(waiting.Reply(), plain.Reply());
        const uint32_t sent = fake::LastSendTime();
        EXPECT_EQ(fake::Now() - sent, plainTookMs);

        ASSERT_FALSE(calls.empty());
        // The first gap counts from the send and the last one, after the loop, to the end of the
        // command, so a callback that starts late or stops early is noticed too.
        uint32_t previous = sent;
        for (uint32_t at : calls) {
            EXPECT_LE(at - previous, IntervalMs);
            previous = at;
        }
        EXPECT_LE(fake::Now() - previous, IntervalMs);
    }
}

// The user ends the program while a command waits: the callback says so and the command
// ends at once, unanswered, instead of waiting out its time-out.
TEST_F(CommandChannelTest, WhileWaitingCallbackGivesTheCommandUp) {
    constexpr uint32_t IntervalMs = 200;
    struct Case {
        const char* name;
        Script script;
        int callsBeforeGivingUp;
        int result;  // an ERROR already matched stays the answer; only its drain is cut
    };
    const Case cases[] = {
        {"silent base", {}, 3, NoMatch},
        {"a reply trickling in", {{150, "show"}, {150, " sys"}, {150, "\r\n"}}, 2, NoMatch},
        {"ERROR text draining", {{0, "ERROR"}, {100, ": bad"}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Install();
        fake::QueueReply(c.script);
        int calls = 0;
        CommandChannel waiting;
        // Returning false gives the command up. With callsBeforeGivingUp at 3 the callback returns
        // true, true, false.
        waiting.SetWhileWaiting([&] { return ++calls < c.callsBeforeGivingUp; }, IntervalMs);
        EXPECT_EQ(waiting.SendShellCommand("show sys", 30000), c.result);
        EXPECT_EQ(calls, c.callsBeforeGivingUp);
        // The calls are at most 200 ms apart, so three of them must have ended the command by 600
        // ms, far below its time-out of 30 seconds.
        EXPECT_LE(fake::Now() - fake::LastSendTime(), IntervalMs * c.callsBeforeGivingUp);
    }
}

TEST_F(CommandChannelTest, TimeoutSurvivesTheTickCounterWrap) {
    // The counter wraps about half a second after the start, before the reply comes. Elapsed time
    // has to be an unsigned difference, which stays right across the wrap; comparing with a
    // deadline such as now + timeout could end the command at once.
    fake::SetNow(0xFFFFFFFFu - 500);
    fake::QueueReply({{1000, "late\r\n>"}});
    EXPECT_EQ(Shell("show sys"), 0);
    EXPECT_EQ(Reply(), "late\r\n>");
}

TEST_F(CommandChannelTest, RefusedSendReturnsAtOnceWithEmptyReply) {
    for (int result : {0, -1}) {
        fake::Install();
        fake::QueueReply({{0, "old\r\n>"}});
        // Leaves text in the reply buffer first, so the empty reply below shows that the refused
        // command cleared it.
        ASSERT_EQ(Shell("show sys"), 0);
        fake::SetSendResult(result);
        fake::QueueReply({{0, "\r\n>"}});
        EXPECT_EQ(Shell("show sys"), NoMatch);
        EXPECT_EQ(Reply(), "");
        // The three queued bytes are untouched: after a refused send the channel does not read,
        // since it would take them for the answer to a command the base never got.
        EXPECT_EQ(fake::PendingBytes(), 3u);
    }
}

// A CR or LF inside the text would make the base run a second command, and a shortened line would
// run a different one. Such commands are refused whole; only the one of exactly the greatest
// length is sent.
TEST_F(CommandChannelTest, CommandsThatAreNotOneLineAreNotSent) {
    std::string longest(MaxShellCommandLength, 'a');
    std::string tooLong(MaxShellCommandLength + 1, 'a');
    fake::QueueReply({{0, "\r\n>"}});
    EXPECT_EQ(Shell(longest.c_str()), 0);
    EXPECT_EQ(Shell(tooLong.c_str()), NoMatch);
    EXPECT_EQ(Shell("sys name x\rsave sys"), NoMatch);
    EXPECT_EQ(Shell("sys name x\nsave sys"), NoMatch);
    EXPECT_EQ(At(std::string(MaxAtCommandLength + 1, 'I').c_str()), NoMatch);
    EXPECT_EQ(fake::SentLines().size(), 1u);
}

// Unlike a refused send, this leaves the previous reply in place, so a caller must go by the
// result and not by the reply text.
TEST_F(CommandChannelTest, NoDeviceModeSendsNothingAndKeepsTheReply) {
    fake::QueueReply({{0, "kept\r\n>"}});
    ASSERT_EQ(Shell("show sys"), 0);
    WizardState.NoDeviceMode = 1;
    EXPECT_EQ(Shell("show sys"), NoMatch);
    EXPECT_EQ(At("~I98"), NoMatch);
    EXPECT_EQ(fake::SentLines().size(), 1u);
    EXPECT_EQ(Reply(), "kept\r\n>");
}

// leftUnread counts what stays in the connection after the ending. For the identification answer
// that is "\n\r\n>", 4 bytes, because the modem's ending stops at the CR after OK.
struct AtCase {
    const char* name;
    Script script;
    int result;
    const char* reply;
    size_t leftUnread;
};

const AtCase AtCases[] = {
    {"identification answer",
     {{5, "AT~I98\r\n\r\nVXR27PL 1.2\r\n\r\nOK\r\n\r\n>"}}, 0,
     "AT~I98\r\n\r\nVXR27PL 1.2\r\n\r\nOK\r", 4},
    {"OK after two line feeds is not recognised there", {{0, "\n\nOK\r"}}, NoMatch, "\n\nOK\r",
     0},
    {"a later proper ending still counts", {{0, "\n\nOK\r"}, {10, "x\nOK\r"}}, 0,
     "\n\nOK\rx\nOK\r", 0},
    {"modem refusal, nothing drained", {{0, "AT~I98\r\nERROR\r\n\r\n>"}}, 1,
     "AT~I98\r\nERROR\r", 4},
    {"prompt echoes removed and CR pairs folded",
     {{0, "\n\r\n>AT~I99\r\r\nNo DSL\r\r\n\r\r\nOK\r"}}, 0, "\nAT~I99\r\r\nNo DSL\r\n\r\nOK\r",
     0},
};

// In "\n\nOK\r" the second line feed breaks the match begun by the first and does not start a new
// one, so that OK is missed. Cleaning runs once the reply has ended: it takes out "\r\n>" and
// turns "\r\r\n" into "\r\n", except for the pair right after the echoed command in the last row.
TEST_F(CommandChannelTest, AtRepliesEndAndAreCleaned) {
    for (const AtCase& c : AtCases) {
        SCOPED_TRACE(c.name);
        fake::Install();
        fake::QueueReply(c.script);
        EXPECT_EQ(At("~I98"), c.result);
        EXPECT_EQ(Reply(), c.reply);
        EXPECT_EQ(fake::PendingBytes(), c.leftUnread);
    }
}

TEST_F(CommandChannelTest, DebugModeLogsTheReplyEvenWithoutAnEnding) {
    namespace fs = std::filesystem;
    const support::TempDir dir("varnox-log");
    fs::path previous = fs::current_path();
    // The log is opened by a relative name, so the test moves into its own directory. It has to
    // leave again before `dir` is destroyed, since Windows does not remove a directory that is
    // current.
    fs::current_path(dir.Path());
    WizardState.DebugMode = 1;
    fake::QueueReply({{0, "partial"}});
    Shell("show sys", 100);
    fake::QueueReply({{0, "\n\r\n>x\nOK\r"}});
    At("~I98");
    fs::current_path(previous);

    std::stringstream content;
    {
        std::ifstream log(dir.Path() / "VxSysWiz.log", std::ios::binary);
        content << log.rdbuf();
    }  // closed before the directory goes: Windows keeps open files
    // Each reply has its own heading, also the one that timed out. The modem reply is logged after
    // cleaning: the "\r\n>" that was sent before the x is gone.
    EXPECT_EQ(content.str(), std::string(ReportHeadingReceived) + "partial" +
                                 ReportHeadingReceived + "\nx\nOK\r");
}

}  // namespace
