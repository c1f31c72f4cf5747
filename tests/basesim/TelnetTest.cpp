// The telnet side: option negotiation, line ends, line editing, 0xFF in data.
#include <gtest/gtest.h>

#include <algorithm>

#include "SimHarness.h"

namespace basesim_test {
namespace {

using namespace std::string_literals;

const std::string kIac = "\xff";
std::string Cmd(char verb, char option) { return kIac + verb + option; }
const char WILL = '\xfb', WONT = '\xfc', DO = '\xfd', DONT = '\xfe';
const char ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

TEST(BasesimTelnet, OffersEchoAndSuppressGoAheadThenAsksForTheLogin) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    EXPECT_EQ(client.ReadUntil("login: "), Cmd(WILL, ECHO) + Cmd(WILL, SGA) + "\r\nlogin: ");
}

// What the server sends between the client's bytes (followed by the ID "id" and a line
// end) and the password prompt: its option answers, then the ID's echo if it echoes.
TEST(BasesimTelnet, AnswersOptionRequestsOnceAndNeverLoops) {
    struct Case {
        const char* what;
        std::string client;
        std::string expected;
    };
    const std::string echoed = "id\r\nPassword: ", silent = "Password: ";
    const Case cases[] = {
        {"accepting our offers needs no answer", Cmd(DO, ECHO) + Cmd(DO, SGA), echoed},
        {"unknown option asked of us is refused", Cmd(DO, TTYPE), Cmd(WONT, TTYPE) + echoed},
        {"unknown option offered is refused", Cmd(WILL, NAWS), Cmd(DONT, NAWS) + echoed},
        {"client's go-ahead suppression is accepted", Cmd(WILL, SGA) + Cmd(WILL, SGA), Cmd(DO, SGA) + echoed},
        {"refusing our echo offer: no answer, no echo", Cmd(DONT, ECHO), silent},
        {"echo switched off after agreeing", Cmd(DO, ECHO) + Cmd(DONT, ECHO), Cmd(WONT, ECHO) + silent},
        {"a nagging client gets three refusals", Cmd(DO, TTYPE) + Cmd(DO, TTYPE) + Cmd(DO, TTYPE) +
                                                     Cmd(DO, TTYPE) + Cmd(DO, TTYPE),
         Cmd(WONT, TTYPE) + Cmd(WONT, TTYPE) + Cmd(WONT, TTYPE) + echoed},
        {"subnegotiation is swallowed", kIac + "\xfa\x18\x00VT100" + kIac + kIac + kIac + "\xf0", echoed},
        {"are-you-there is answered", kIac + "\xf6", "\r\n[Yes]\r\n" + echoed},
        {"no-operation and go-ahead carry nothing", kIac + "\xf1" + kIac + "\xf9", echoed},
    };
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    for (const Case& c : cases) {
        RawClient client(sim.Port());
        client.ReadUntil("login: ");
        client.Send(c.client + "id\r\n");
        EXPECT_EQ(client.ReadUntil("Password: "), c.expected) << c.what;
    }
}

TEST(BasesimTelnet, EveryLineEndEndsExactlyOneLine) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    client.Login("Admin", "");
    // One write: CR, CR LF, CR NUL, bare LF, and a CR whose LF comes in the next write.
    client.Send("show pppoe hub\rshow pppoe hub\r\nshow pppoe hub\r"s + '\0' + "show pppoe hub\nshow pppoe hub\r");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(client.ReadUntil("\r\n>"),
                  "show pppoe hub\r\nHUB ......... ether\r\nCHANGE ...... ether\r\n\r\n>") << i;
    }
    client.Send("\nshow sys\r");
    client.ReadUntil("\r\n>");
    EXPECT_EQ(client.ReadFor(200), "");
    std::vector<std::string> expected(5, "show pppoe hub");
    expected.push_back("show sys");
    EXPECT_EQ(sim.TranscriptValues(Kind::Line), expected);
}

TEST(BasesimTelnet, EraseKeysEditTheLineAndDoubledFfIsOneDataByte) {
    SimProcess sim({"--modem", "internal"});
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    client.Login("Admin", "");
    // Backspace and DEL remove a byte; a Shift-JIS double-byte character goes as a whole.
    EXPECT_EQ(client.Command("showx\b sys\x7f\x7fys"), "showx\b \b sys\b \b\b \bys\r\nNAME ........ VARNOX\r\n"
                                                       "MODE ........ router\r\nADSL ........ exclude\r\n"
                                                       "ADSLMODE .... disable\r\n\r\n>");
    client.Command("sys name AB\x83\x41\x83\x42\x7f" + kIac + kIac + "C");
    std::string reply = client.Command("show sys");
    EXPECT_NE(reply.find("NAME ........ AB\x83\x41" + kIac + kIac + "C\r\n"), std::string::npos) << reply;
    // The transcript holds the line as the shell took it, byte for byte, in a file of
    // ASCII only (each non-ASCII byte written as \u00XX).
    EXPECT_EQ(sim.TranscriptValues(Kind::Line),
              (std::vector<std::string>{"show sys", "sys name AB\x83" "A\xff" "C", "show sys"}));
    const std::string text = sim.TranscriptText();
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << text;
}

}  // namespace
}  // namespace basesim_test
