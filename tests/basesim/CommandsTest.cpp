// The shell's read and write commands, the modem's answers, and the password command.
#include <gtest/gtest.h>

#include "SimHarness.h"

namespace basesim_test {
namespace {

// Starts a simulated base with options that fix its model and settings, logs in over a raw
// connection and compares the replies byte for byte. A reply is the echoed command line, any
// output and the prompt "\r\n>". Refused looks for an error line with colon and blank, so the
// modem's bare "ERROR" answer does not count as a refusal. RunAsAdmin serves tests that send a
// fixed list of commands; a RawClient keeps one session open where later commands build on earlier
// ones.
bool Refused(const std::string& reply) { return reply.find("\r\nERROR: ") != std::string::npos; }

TEST(BasesimCommands, ReadCommandsHaveTheirFixedLayout) {
    // The options set every value shown below except CHANGE, which appears with its default,
    // ether.
    SimProcess sim({"--name", "Base-01", "--mode", "router3", "--adsl", "include", "--adslmode", "pppoe",
                    "--pppoe-hub", "adsl"});
    ASSERT_TRUE(sim.Started());
    auto replies = RunAsAdmin(sim.Port(), {"show sys", "show pppoe hub", ""});
    // Label, blank, dots and blank fill 14 characters, so the values line up: NAME takes eight
    // dots, ADSLMODE four.
    EXPECT_EQ(replies[0], "show sys\r\n"
                          "NAME ........ Base-01\r\n"
                          "MODE ........ router3\r\n"
                          "ADSL ........ include\r\n"
                          "ADSLMODE .... pppoe\r\n"
                          "\r\n>");
    EXPECT_EQ(replies[1], "show pppoe hub\r\n"
                          "HUB ......... adsl\r\n"
                          "CHANGE ...... ether\r\n"
                          "\r\n>");
    EXPECT_EQ(replies[2], "\r\n\r\n>");  // the empty command: just the prompt
}

TEST(BasesimCommands, DeviceStatusAndModemFollowTheModel) {
    struct Case {
        const char* modem;
        const char* baseType;
        const char* typeText;
        // The whole reply to AT~I98, echo included. Both kinds of modem give the same answer, the
        // text of the --modem-id option.
        std::string modemIdAnswer;
    };
    const Case cases[] = {
        {"internal", "include-ta", "Include-TA", "AT~I98\r\nVXR27PL-X ADSL\r\n\r\nOK\r\n\r\n>"},
        {"include", "adapter", "Adapter", "AT~I98\r\nVXR27PL-X ADSL\r\n\r\nOK\r\n\r\n>"},
        {"none", "other", "Router", "AT~I98\r\n\r\nERROR\r\n\r\n>"},
    };
    // The model is fixed by start-up options, so each case needs a process of its own. An id and a
    // line state are passed even for "none", which shows that the missing modem wins over them.
    for (const Case& c : cases) {
        SimProcess sim({"--modem", c.modem, "--base-type", c.baseType, "--modem-id", "VXR27PL-X ADSL",
                        "--line-state", "No DSL"});
        ASSERT_TRUE(sim.Started());
        auto replies = RunAsAdmin(sim.Port(), {"show status device", "AT~I98", "AT~I99"});
        // The modem is printed with the option's own word, but the base type is mapped to another
        // spelling: "other" comes out as "Router".
        EXPECT_EQ(replies[0], std::string("show status device\r\n"
                                          "WIRELESS\r\n"
                                          "     MODE ........ 11g\r\n"
                                          "     CHANNEL ..... 11\r\n"
                                          "SYSTEM\r\n"
                                          "     MODE ........ ") +
                                  c.typeText + "\r\n     ADSL_MODEM ... " + c.modem + "\r\n\r\n>")
            << c.modem;
        EXPECT_EQ(replies[1], c.modemIdAnswer) << c.modem;
        bool hasModem = std::string(c.modem) != "none";
        EXPECT_EQ(replies[2], hasModem ? "AT~I99\r\nNo DSL\r\n\r\nOK\r\n\r\n>" : "AT~I99\r\n\r\nERROR\r\n\r\n>");
    }
}

TEST(BasesimCommands, WriteCommandsCheckGrammarAndRanges) {
    struct Case {
        const char* line;
        bool accepted;
    };
    // The order matters: all lines go through one session, and the checks at the end expect the
    // last accepted value of each setting. The mode is still router4 because router5 after it is
    // refused, and UPVCI ends at 1023 after 32 was accepted before it. The limits are tested on
    // both sides: 31 and 1024 are refused where 32 and 1023 pass, and 256 where 255 passes.
    // February 29 exists in 2024 but not in 2023.
    const Case cases[] = {
        {"sys name Base_02-x", true},
        {"sys name", false},
        {"sys name 123456789012345678901234567890123", false},  // 33 bytes
        {"sys name tab\there", false},
        {"time 2024/02/29-23:59:59", true},
        {"time 2023/02/29-12:00:00", false},
        {"time 2024/1/05-12:00:00", false},
        {"time 2024/01/05 12:00:00", false},
        {"sys mode router4", true},
        {"sys mode router5", false},
        {"sys mode", false},
        {"sys mode hub extra", false},
        {"entry wan 22 connection mode pppoa", true},
        {"entry wan 22 connection mode adsl", false},
        {"entry wan 21 connection mode lan", false},
        {"sys adsl include", true},
        {"sys adsl yes", false},
        {"pppoe hub adsl", true},
        {"pppoe change adsl", true},
        {"pppoe change wifi", false},
        {"entry atm 1 name My ISP  ", true},  // the rest of the line, blanks included
        {"entry atm 1 name    ", false},
        {"entry atm 2 name x", false},
        {"entry atm 1 vc vcmulti", true},
        {"entry atm 1 vc llc", false},
        {"entry atm 1 upvci 31", false},
        {"entry atm 1 upvci 32", true},
        {"entry atm 1 upvci 1024", false},
        {"entry atm 1 upvci 1023", true},
        {"entry atm 1 upvci -5", false},
        {"entry atm 1 upvpi 256", false},
        {"entry atm 1 upvpi 255", true},
        {"entry atm 1 upvpi x", false},
        {"sys adslmode pppoa", true},
        {"sys adslmode none", false},
        {"Sys mode router", false},
        {"frobnicate", false},
    };
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    client.Login("Admin", "");
    for (const Case& c : cases) {
        std::string reply = client.Command(c.line);
        EXPECT_EQ(!Refused(reply), c.accepted) << c.line << "\n" << reply;
        // The echo comes back exactly as sent even when the command is refused, including the tab
        // in one of the names.
        EXPECT_TRUE(reply.starts_with(std::string(c.line) + "\r\n")) << c.line;
    }
    // Accepted values are live at once; refused ones changed nothing.
    EXPECT_EQ(client.Command("show sys"), "show sys\r\nNAME ........ Base_02-x\r\nMODE ........ router4\r\n"
                                          "ADSL ........ include\r\nADSLMODE .... pppoa\r\n\r\n>");
    EXPECT_EQ(client.Command("show pppoe hub"), "show pppoe hub\r\nHUB ......... adsl\r\nCHANGE ...... adsl\r\n\r\n>");
    // The two blanks after "My ISP" are part of the stored name, so they must stand before the
    // line end here.
    EXPECT_EQ(client.Command("show atm 1"), "show atm 1\r\nENTRY ....... 1\r\nNAME ........ My ISP  \r\n"
                                            "VC .......... vcmulti\r\nUPVCI ....... 1023\r\nUPVPI ....... 255\r\n\r\n>");
    EXPECT_EQ(client.Command("show wan 22"), "show wan 22\r\nENTRY ....... 22\r\nMODE ........ pppoa\r\n\r\n>");
}

TEST(BasesimCommands, BaseWithoutModemRefusesOnlyTheAdslSide) {
    struct Case {
        const char* line;
        bool accepted;
    };
    // The same commands pass or fail by their value: without a modem, whatever selects ADSL is
    // refused, while switching it off or choosing ether still works. UPVCI 32 is within range and
    // is accepted on a base with a modem, so its refusal here comes from the model alone.
    const Case cases[] = {
        {"sys adsl exclude", true},  {"sys adsl include", false},      {"pppoe hub ether", true},
        {"pppoe hub adsl", false},   {"pppoe change ether", true},     {"pppoe change adsl", false},
        {"sys adslmode disable", true}, {"sys adslmode pppoe", false}, {"entry atm 1 upvci 32", false},
        {"sys mode router4", true},
    };
    SimProcess sim({"--modem", "none"});
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    client.Login("Admin", "");
    for (const Case& c : cases) EXPECT_EQ(!Refused(client.Command(c.line)), c.accepted) << c.line;
}

TEST(BasesimCommands, PasswordCommandNeedsTheOldPasswordAndTwoEqualNewOnes) {
    // A second account lets the test change the Admin password without logging in as Admin first.
    SimProcess sim({"--service-account", "svc:pw"});
    ASSERT_TRUE(sim.Started());
    {
        RawClient client(sim.Port());
        client.Login("svc", "pw");
        // The command takes old password, new password and its repetition, separated by commas;
        // the old one is empty at first. The refusals cover a wrong old password, a repetition
        // differing only in the case of its last letter, a missing repetition, and a blank inside
        // the new password.
        EXPECT_TRUE(Refused(client.Command("admin wrong,Kx8word,Kx8word")));
        EXPECT_TRUE(Refused(client.Command("admin ,Kx8word,Kx8worD")));
        EXPECT_TRUE(Refused(client.Command("admin ,Kx8word")));
        EXPECT_TRUE(Refused(client.Command("admin ,Kx8 word,Kx8 word")));
        EXPECT_EQ(client.Command("admin ,Kx8word,Kx8word"), "admin ,Kx8word,Kx8word\r\n\r\n>");
    }
    // Live at once: the factory login is refused, the new password accepted.
    EXPECT_EQ(RawClient(sim.Port()).Login("Admin", ""), "\r\nLogin incorrect\r\n");
    RawClient admin(sim.Port());
    EXPECT_EQ(admin.Login("Admin", "Kx8word").substr(0, 2), "\r\n");
    EXPECT_FALSE(Refused(admin.Command("admin Kx8word,Zz1,Zz1")));
    // Five command lines from the service account and one from Admin. Passwords are masked with
    // one star per character, so "wrong" gives five, "Kx8word" seven and "Zz1" three, while an
    // empty old password stays empty.
    std::vector<std::string> lines = sim.TranscriptValues(Kind::Line);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "admin *****,*******,*******");
    EXPECT_EQ(lines[4], "admin ,*******,*******");
    EXPECT_EQ(lines[5], "admin *******,***,***");
    // Searches the whole transcript, not just the command lines, so the new password must not show
    // up through the login either.
    EXPECT_EQ(sim.TranscriptText().find("Kx8"), std::string::npos);
}

TEST(BasesimCommands, EmbeddedLineFeedSplitsTheLineIntoTwoCommands) {
    // Declared before the process, so it is destroyed after it: the directory outlives the
    // simulator that writes its state there.
    TempDir dir;
    SimProcess sim({"--state", dir.File("state")});
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    client.Login("Admin", "");
    // One send carries two commands, the first ended by a line feed and the second by a carriage
    // return. Each gets its own echo and prompt, so the first ReadUntil stops at the first prompt
    // and leaves the second reply for the next call.
    client.Send("entry atm 1 name x\nsave sys\r");
    EXPECT_EQ(client.ReadUntil("\r\n>"), "entry atm 1 name x\r\n\r\n>");
    EXPECT_EQ(client.ReadUntil("\r\n>"), "save sys\r\n\r\n>");
    EXPECT_EQ(sim.TranscriptValues(Kind::Line), (std::vector<std::string>{"entry atm 1 name x", "save sys"}));
    // The save command has to have run as a command, not as part of the name: the file holds the
    // name as just "x", with line breaks on both sides to match the complete entry.
    EXPECT_NE(ReadWholeFile(dir.File("state")).find("\natm1_name=x\n"), std::string::npos);
}

}  // namespace
}  // namespace basesim_test
