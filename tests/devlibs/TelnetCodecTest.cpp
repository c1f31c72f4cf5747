// The telnet byte layer: what the reader gets out of the server's stream and what goes
// back, fed whole and byte by byte (a sequence split across reads must decode the same).
#include <gtest/gtest.h>

#include <string>

#include "LoginExchange.h"
#include "TelnetCodec.h"

namespace {

using namespace qlnsys::telnet;

// Takes byte values as ints, so a row can mix characters with telnet codes and hold a zero or
// 0xFF. A plain string literal would be cut at its first zero byte when turned into a std::string.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

constexpr int TERMINAL_TYPE = 24, LINEMODE = 34;

// One stream as the server sends it in `in`, the bytes the reader must get in `data`, and the
// exact answer bytes in `replies`. An empty `replies` means the decoder must stay silent, not that
// the answer is unchecked.
struct DecodeCase {
    const char* name;
    std::string in;
    std::string data;
    std::string replies;
};

// gtest finds this overload by the argument's type and prints the row's name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, WholeAndByteByByte) {
    const DecodeCase& c = GetParam();
    {
        qlnsys::TelnetDecoder d;
        std::string data, replies;
        d.Feed(c.in, &data, &replies);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(replies, c.replies);
    }
    {
        // A new decoder, because it remembers what it has negotiated: the one above has already
        // agreed to ECHO in some rows and would not answer the same WILL again.
        qlnsys::TelnetDecoder d;
        std::string data, replies;
        // Feed must append to both strings and keep a half-read sequence between calls. IAC WILL
        // ECHO comes here as three calls, and only the third can produce IAC DO ECHO.
        for (char ch : c.in) d.Feed(std::string_view(&ch, 1), &data, &replies);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(replies, c.replies);
    }
}

// Answers are sent on a change of state, so a repeated WILL ECHO gets one DO. Refusals change no
// state and are limited by count instead: four WILL LINEMODE get three DONT. Inside a
// subnegotiation a doubled IAC is content, so only IAC SE ends it and the 'z' before that is
// dropped too.
INSTANTIATE_TEST_SUITE_P(
    Stream, DecodeTest,
    testing::Values(
        DecodeCase{"PlainText", "login: ", "login: ", ""},
        DecodeCase{"DoubledIacIsData", B({'a', IAC, IAC, 'b'}), B({'a', 0xFF, 'b'}), ""},
        DecodeCase{"EchoAndSgaAccepted", B({IAC, WILL, ECHO, IAC, WILL, SUPPRESS_GO_AHEAD}) + "x", "x",
                   B({IAC, DO, ECHO, IAC, DO, SUPPRESS_GO_AHEAD})},
        DecodeCase{"RepeatedWillNotAnswered", B({IAC, WILL, ECHO, IAC, WILL, ECHO}), "", B({IAC, DO, ECHO})},
        DecodeCase{"UnknownOptionsRefused", B({IAC, DO, TERMINAL_TYPE, IAC, WILL, LINEMODE}), "",
                   B({IAC, WONT, TERMINAL_TYPE, IAC, DONT, LINEMODE})},
        DecodeCase{"WeSuppressGoAheadOnce", B({IAC, DO, SUPPRESS_GO_AHEAD, IAC, DO, SUPPRESS_GO_AHEAD}), "",
                   B({IAC, WILL, SUPPRESS_GO_AHEAD})},
        DecodeCase{"EchoWithdrawn", B({IAC, WILL, ECHO, IAC, WONT, ECHO, IAC, WONT, ECHO}), "",
                   B({IAC, DO, ECHO, IAC, DONT, ECHO})},
        DecodeCase{"DontForOffOptionIgnored", B({IAC, DONT, ECHO, IAC, WONT, LINEMODE}), "", ""},
        DecodeCase{"RefusalsCapped", B({IAC, WILL, LINEMODE, IAC, WILL, LINEMODE, IAC, WILL, LINEMODE, IAC, WILL, LINEMODE}),
                   "", B({IAC, DONT, LINEMODE, IAC, DONT, LINEMODE, IAC, DONT, LINEMODE})},
        DecodeCase{"SubnegotiationRemoved", B({'a', IAC, SB, TERMINAL_TYPE, 1, IAC, IAC, 'z', IAC, SE, 'b'}), "ab", ""},
        DecodeCase{"OtherCommandsRemoved", B({'a', IAC, 241, IAC, 249, 'b'}), "ab", ""},
        DecodeCase{"CrNulIsCr", B({'a', '\r', 0, 'b', '\r', '\n', '>'}), "a\rb\r\n>", ""},
        DecodeCase{"CrThenIacSequence", B({'\r', IAC, WILL, ECHO, 'x'}), "\rx", B({IAC, DO, ECHO})}),
    [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

// A CR not followed by LF gets a zero byte after it, also at the end of the input: "show sys\r"
// grows from 9 to 10 bytes. A zero already in the input is kept as well, so "\r\0" becomes three
// bytes. The explicit lengths keep those zeros in the expected strings.
TEST(EncodeForWire, IacDoubledAndBareCrPadded) {
    struct Case {
        std::string in, wire;
    } cases[] = {
        {"show sys\r", std::string("show sys\r\0", 10)},
        {"a\r\nb", "a\r\nb"},
        {std::string("\r\0", 2), std::string("\r\0\0", 3)},
        {B({'x', 0xFF, 'y'}), B({'x', 0xFF, 0xFF, 'y'})},
        {"a\rb", std::string("a\r\0b", 4)},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(qlnsys::EncodeForWire(c.in), c.wire) << c.in;
}

// ---- Login dialogue ----------------------------------------------------------------

using Step = qlnsys::LoginExchange::Step;

// The prompts arrive cut in two ("log" + "in: ", "Pass" + "word: "), so the exchange has to gather
// text across calls and cannot judge each read alone.
TEST(LoginExchange, FullLoginKeepsWhatFollowsThePrompt) {
    qlnsys::LoginExchange login;
    EXPECT_EQ(login.Next("\r\nlog"), Step::Waiting);
    EXPECT_EQ(login.Next("in: "), Step::SendId);
    EXPECT_EQ(login.Next({}), Step::Waiting);
    EXPECT_EQ(login.Next("svc\r\nPass"), Step::Waiting);
    EXPECT_EQ(login.Next("word: "), Step::SendPassword);
    // A banner that mentions an earlier login is no refusal.
    EXPECT_EQ(login.Next("\r\nLast login: today\r\nWelcome\r"), Step::Waiting);
    // The shell prompt is completed by the CR of the previous read. What follows it belongs to the
    // session and has to be handed on, or the first shell output would be lost.
    EXPECT_EQ(login.Next("\n>early"), Step::LoggedIn);
    EXPECT_EQ(login.TakeRemainder(), "early");
}

TEST(LoginExchange, RefusalAtEitherStep) {
    {
        qlnsys::LoginExchange login;
        EXPECT_EQ(login.Next("login: "), Step::SendId);
        EXPECT_EQ(login.Next("\r\nLogin incorrect\r\n"), Step::Refused);
    }
    {
        qlnsys::LoginExchange login;
        EXPECT_EQ(login.Next("login: "), Step::SendId);
        EXPECT_EQ(login.Next("Password: "), Step::SendPassword);
        // The refusal has to win over the new login prompt behind it in the same read; otherwise
        // the ID would be sent again.
        EXPECT_EQ(login.Next("\r\nLogin incorrect\r\n\r\nlogin: "), Step::Refused);
    }
    {
        // Both prompts in one read: the password is only sent after the ID.
        qlnsys::LoginExchange login;
        EXPECT_EQ(login.Next("login: Password: "), Step::SendId);
        // An empty read still moves the exchange on, because the password prompt is already held
        // from the call before. The next empty call finds nothing left and waits.
        EXPECT_EQ(login.Next({}), Step::SendPassword);
        EXPECT_EQ(login.Next({}), Step::Waiting);
    }
}

}  // namespace
