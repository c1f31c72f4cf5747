// Faults injected per command, and the global reply delay.
#include <gtest/gtest.h>

#include <chrono>

#include "SimHarness.h"

namespace basesim_test {
namespace {

using Clock = std::chrono::steady_clock;

// The cast cuts off fractions, so 399.9 ms counts as 399 and a lower bound of 400 is not met
// early.
long MsSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

const std::string kShowPppoe = "show pppoe hub\r\nHUB ......... ether\r\nCHANGE ...... ether\r\n\r\n>";

TEST(BasesimFaults, ErrorRefusesWithoutRunningTheCommand) {
    // The fault is given just the start of a command: "sys mode" must also catch "sys mode hub".
    SimProcess sim({"--fault", "sys mode=error", "--fault", "AT~I98=error"});
    ASSERT_TRUE(sim.Started());
    auto replies = RunAsAdmin(sim.Port(), {"sys mode hub", "AT~I98", "AT~I99", "show sys"});
    EXPECT_EQ(replies[0], "sys mode hub\r\nERROR: command failed\r\n\r\n>");
    EXPECT_EQ(replies[1], "AT~I98\r\n\r\nERROR\r\n\r\n>");  // an AT command gets the modem's refusal
    EXPECT_NE(replies[2].find("\r\n\r\nOK\r\n"), std::string::npos);
    EXPECT_NE(replies[3].find("MODE ........ router\r\n"), std::string::npos);
}

TEST(BasesimFaults, SilentGarbageAndDropWithholdThePrompt) {
    SimProcess sim({"--fault", "show sys=silent", "--fault", "show status=garbage:300", "--fault", "save sys=drop"});
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    client.Login("Admin", "");

    client.Send("show sys\r");
    // Only the echo arrives. ReadFor also empties the buffer, so the next Command starts clean;
    // Command here would wait out its ten seconds for a prompt.
    EXPECT_EQ(client.ReadFor(300), "show sys\r\n");
    EXPECT_EQ(client.Command("show pppoe hub"), kShowPppoe);  // the shell goes on

    client.Send("show status device\r");
    std::string garbage = client.ReadFor(300);
    // The echo is 18 characters plus CR LF, so 320 bytes are expected. The next check starts after
    // the echo's line feed and rules out line ends, '>' and 0xff, the byte that opens a telnet
    // command.
    ASSERT_EQ(garbage.size(), std::string("show status device\r\n").size() + 300) << garbage;
    EXPECT_EQ(garbage.substr(garbage.find('\n') + 1).find_first_of("\r\n>\xff"), std::string::npos);
    EXPECT_EQ(client.Command("show pppoe hub"), kShowPppoe);

    client.Send("save sys\r");
    // With no prompt to find, ReadUntil returns what had come when the stream ended, here just the
    // echo.
    EXPECT_EQ(client.ReadUntil("\r\n>"), "save sys\r\n");
    EXPECT_TRUE(client.WaitClosed());
}

// "login=silent": a base whose shell has hung takes the connection, then never shows its
// login prompt nor answers what the client types; the connection stays open.
TEST(BasesimFaults, SilentLoginNeverPromptsNorAnswers) {
    SimProcess sim({"--fault", "login=silent"});
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.ReadFor(300).find("login:"), std::string::npos);
    // An ID and an empty password, enough to run through the whole login dialogue if anything were
    // listening.
    client.Send("Admin\r\r");
    const std::string after = client.ReadFor(500);
    EXPECT_EQ(after.find("Admin"), std::string::npos) << "the typed line was echoed";
    EXPECT_EQ(after.find("Password"), std::string::npos);
    EXPECT_FALSE(client.PeerHasClosed());
}

TEST(BasesimFaults, HugeDripAndDelayStillDeliverTheRealAnswer) {
    SimProcess sim({"--fault", "show pppoe hub=huge:5000", "--fault", "AT~I99=drip:20", "--fault",
                    "show sys=delay:400"});
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    client.Login("Admin", "");

    // Command stops at the first prompt, so a "\r\n>" inside the filler would cut the reply short
    // and the real answer would be missing from its end.
    std::string huge = client.Command("show pppoe hub");
    EXPECT_GT(huge.size(), 5000u);
    EXPECT_TRUE(huge.ends_with("HUB ......... ether\r\nCHANGE ...... ether\r\n\r\n>"));
    EXPECT_EQ(huge.find("\r\n>"), huge.size() - 3);  // no early prompt inside the filler

    auto start = Clock::now();
    std::string dripped = client.Command("AT~I99");
    std::string answer = "AT~I99\r\n";
    EXPECT_TRUE(dripped.starts_with(answer) && dripped.ends_with("\r\n\r\nOK\r\n\r\n>")) << dripped;
    // The echo is not counted, and n dripped bytes have n - 1 pauses between them: a 28-byte reply
    // less the 8-byte echo leaves 20 bytes, so at least 19 * 20 = 380 ms.
    EXPECT_GE(MsSince(start), static_cast<long>(dripped.size() - answer.size() - 1) * 20);

    start = Clock::now();
    EXPECT_TRUE(client.Command("show sys").ends_with("ADSLMODE .... disable\r\n\r\n>"));
    EXPECT_GE(MsSince(start), 400);
}

TEST(BasesimFaults, ReplyDelayAppliesToEveryCommandAndHoldsBackTypedAheadLines) {
    SimProcess sim({"--reply-delay-ms", "300"});
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    client.Login("Admin", "");
    auto start = Clock::now();
    // Typed ahead: the second line is echoed only after the first answer, as a busy shell does.
    client.Send("show pppoe hub\rreboot\r");
    EXPECT_EQ(client.ReadUntil("\r\n>"), kShowPppoe);
    EXPECT_EQ(client.ReadUntil("system.\r\n"), "reboot\r\nRestarting system.\r\n");
    // Two commands at 300 ms each: the delays add up and do not overlap.
    EXPECT_GE(MsSince(start), 600);
    EXPECT_TRUE(client.WaitClosed());
}

}  // namespace
}  // namespace basesim_test
