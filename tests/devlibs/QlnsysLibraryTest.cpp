// QLNSYS loaded by file name, against scripted servers on loopback: negotiation with a
// server that asks for options we do not support, the data path both ways, the login
// outcomes, addresses, accounts and the debug trace.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LibraryHarness.h"
#include "TelnetCodec.h"

namespace {

using namespace qlnsys::telnet;
using devtest::ScriptedServer;

// Builds the text byte by byte because it may hold 0, at which a string made from a plain literal
// would end.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Options the client does not support; the scripted base uses them to provoke a WONT and a DONT.
constexpr int TERMINAL_TYPE = 24, LINEMODE = 34;

// Address and account live inside the library, so every test loads it afresh and unloads it again.
// Some tests depend on starting with neither set.
class QlnsysTest : public testing::Test {
protected:
    void SetUp() override {
        // Values inherited from the surrounding environment would otherwise supply an address to
        // tests that expect none.
        devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", nullptr);
        devlibs::SetEnvVar("VARNOX_BASE_PORT", nullptr);
        // A fatal failure here skips the test body but not TearDown, and Unload copes with a
        // library that was not loaded.
        ASSERT_TRUE(qln.Load());
    }
    void TearDown() override { qln.Unload(); }

    devtest::Qlnsys qln;
};

// A base that pushes unknown options and a subnegotiation at us before its login prompt.
void PushyLogin(ScriptedServer& s) {
    // Four requests need an answer: WONT for the terminal type, DONT for line mode, DO for echo
    // and DO for go-ahead suppression. The subnegotiation must vanish without a reply.
    s.Send(B({IAC, DO, TERMINAL_TYPE, IAC, WILL, LINEMODE, IAC, WILL, ECHO, IAC, WILL, SUPPRESS_GO_AHEAD, IAC, SB,
              TERMINAL_TYPE, 1, IAC, SE}) +
           "\r\nlogin: ");
    if (!s.WaitFor("\r")) return;
    s.Send(B({IAC, WILL, ECHO}) + "\r\nPassword: ");  // a repeated offer must not be answered
    if (!s.WaitFor("\r")) return;
    // The data follows the prompt in the same write, so Connect has to stop at ">" and leave the
    // rest for the receive calls. CR NUL stands for a lone CR, so the NUL must not reach the
    // caller.
    s.Send("\r\nWelcome\r\n>" + B({'a', IAC, IAC, 'b', IAC, 241 /* NOP */, '\r', 0, 'c'}));
}

TEST_F(QlnsysTest, NegotiatesLogsInAndCarriesDataBothWays) {
    ScriptedServer server([](ScriptedServer& s) {
        PushyLogin(s);
        // Holds the reply back until the line sent through SendBuffer has arrived, as that is the
        // first LF from the client.
        s.WaitFor("\n");
        s.Send("done\r\n>");
    });
    devtest::BaseAddressOverride base(server.Port());
    ASSERT_EQ(qln.SetAccount("svc", "pw"), 1);
    ASSERT_EQ(qln.Connect(), QLN_CONNECT_OK);

    // Data after the prompt, with the commands taken out and 0xFF kept once.
    EXPECT_EQ(qln.ReadUntil("c"), B({'a', 0xFF, 'b', '\r', 'c'}));
    // The caller passes 4 bytes but 5 go over the wire, because 0xFF is doubled. The return value
    // must count the caller's bytes.
    const std::string line = "x" + B({0xFF}) + "\r\n";
    EXPECT_EQ(qln.SendBuffer(line.data(), static_cast<int>(line.size())), static_cast<int>(line.size()));
    EXPECT_EQ(qln.ReadUntil("\r\n>"), "done\r\n>");
    // Hanging up first ends the server's drain at once; otherwise Join would wait for its time
    // limit.
    EXPECT_EQ(qln.Disconnect(), 1);
    server.Join();

    // DO ECHO appears once although echo was offered twice. The login lines end in CR NUL, while
    // the CR LF of the data passes unchanged. The lengths 5 and 4 are given because the
    // constructor would otherwise stop before the NUL.
    const std::string expected = B({IAC, WONT, TERMINAL_TYPE, IAC, DONT, LINEMODE, IAC, DO, ECHO, IAC, DO,
                                    SUPPRESS_GO_AHEAD}) +
                                 std::string("svc\r\0", 5) + std::string("pw\r\0", 4) + "x" + B({0xFF, 0xFF}) + "\r\n";
    EXPECT_EQ(server.received, expected);
}

TEST_F(QlnsysTest, LoginOutcomes) {
    struct Case {
        const char* name;
        ScriptedServer::Script script;
        int expected;
    } cases[] = {
        {"refused after password",
         [](ScriptedServer& s) {
             s.Send("login: ");
             s.WaitFor("\r");
             s.Send("Password: ");
             s.WaitFor("\r");
             s.Send("\r\nLogin incorrect\r\n");
             s.Hangup();
         },
         QLN_CONNECT_REFUSED},
        {"hung up after the ID",
         [](ScriptedServer& s) {
             // Closing the connection where the password prompt should come counts as a refusal,
             // just like an error text after the password.
             s.Send("login: ");
             s.WaitFor("\r");
             s.Hangup();
         },
         QLN_CONNECT_REFUSED},
        {"prompt split across sends",
         [](ScriptedServer& s) {
             s.Send("\r\nlog");
             // The pauses make the pieces likely to arrive in separate reads, so a prompt has to
             // be recognised across them. The final CR, LF and ">" are split in the same way.
             platform::SleepMs(20);
             s.Send("in: ");
             s.WaitFor("\r");
             s.Send("Pass");
             platform::SleepMs(20);
             s.Send("word: ");
             s.WaitFor("\r");
             s.Send("\r");
             platform::SleepMs(20);
             s.Send("\n>");
         },
         QLN_CONNECT_OK},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        devtest::BaseAddressOverride base(server.Port());
        ASSERT_EQ(qln.SetAccount("Admin", ""), 1);
        EXPECT_EQ(qln.Connect(), c.expected);
        // Called after refused logins too. It must come before the end of the loop body, where the
        // server's destructor waits for its thread.
        qln.Disconnect();
    }
}

// The checks come in a fixed order: address, then account, then the connection itself. Each step
// supplies just the next missing piece, so the result code changes one stage at a time.
TEST_F(QlnsysTest, ConnectNeedsAddressAccountAndListener) {
    EXPECT_EQ(qln.Connect(), QLN_CONNECT_NO_ADDRESS);
    // A port with no listener: take one and give it back.
    uint16_t freePort = 0;
    {
        // The end of the block closes the listener, which leaves a port number that was free a
        // moment ago.
        devlibs::TcpSocket probe;
        ASSERT_TRUE(probe.Listen("127.0.0.1", 0));
        freePort = probe.LocalPort();
    }
    devtest::BaseAddressOverride base(freePort);
    EXPECT_EQ(qln.Connect(), QLN_CONNECT_NO_ACCOUNT);
    ASSERT_EQ(qln.SetAccount("Admin", ""), 1);
    EXPECT_EQ(qln.Connect(), QLN_CONNECT_UNREACHABLE);
    char c = 0;
    // Without a connection both calls report -1, not the 0 that stands for nothing received yet.
    EXPECT_EQ(qln.RecvBuffer(&c, 1), -1);
    EXPECT_EQ(qln.SendBuffer("x\r", 2), -1);
}

// Both receives: the plain one, and the waiting one with a wait far longer than the
// test, which must come back with the data and then with the close.
TEST_F(QlnsysTest, ReadsShowWhatArrivedThenTheClose) {
    // -1 is no wait time but selects the plain receive.
    for (const int waitMs : {-1, 0, 60000}) {
        SCOPED_TRACE(waitMs < 0 ? "plain receive" : "waiting receive, " + std::to_string(waitMs) + " ms");
        ScriptedServer server([](ScriptedServer& s) {
            s.Send("login: ");
            s.WaitFor("\r");
            s.Send("Password: ");
            s.WaitFor("\r");
            // "last " comes with the prompt and is likely read during the login already; "words"
            // arrives later, right before the close. Neither part may be lost when the connection
            // ends.
            s.Send("\r\n>last ");
            platform::SleepMs(50);
            s.Send("words");
            s.Hangup();
        });
        devtest::BaseAddressOverride base(server.Port());
        ASSERT_EQ(qln.SetAccount("Admin", ""), 1);
        ASSERT_EQ(qln.Connect(), QLN_CONNECT_OK);
        char buf[64] = {};
        std::string got;
        int n = 0;
        const uint32_t start = platform::TickCount();
        // The time limit is checked only after a read has returned, so a 60000 ms wait that
        // ignored the close would hold up the test for a full minute.
        auto read = [&] { return waitMs < 0 ? qln.RecvBuffer(buf, sizeof buf) : qln.RecvBufferWait(buf, sizeof buf, waitMs); };
        while ((n = read()) >= 0 && platform::TickCount() - start < 5000) got.append(buf, n);
        EXPECT_EQ(got, "last words");
        // The loop also ends when time runs out, with a count of zero or more; -1 proves that the
        // close was reported.
        EXPECT_EQ(n, -1);
    }
}

TEST_F(QlnsysTest, AddressComesFromCallerEnvironmentOrNowhere) {
    char buf[128] = {};
    EXPECT_EQ(qln.GetIPAddress(buf, sizeof buf), 0) << "no address configured beside the test build";

    devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", "not an address");
    EXPECT_EQ(qln.GetIPAddress(buf, sizeof buf), 0);
    devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", "127.0.0.1");
    ASSERT_EQ(qln.GetIPAddress(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "127.0.0.1");
    // The address has 9 characters and needs 10 bytes with its terminator. The call must fail and
    // not hand back a shortened address.
    EXPECT_EQ(qln.GetIPAddress(buf, 5), 0) << "a buffer too small for the address";

    // Only a complete dotted IPv4 address is taken: no missing part, no part above 255, no host
    // name, no IPv6 and nothing behind the last digit, not even a space.
    for (const char* bad : {"", "192.168.0", "256.1.1.1", "1.2.3.4 ", "host.example", "::1", "1.2.3.4;reboot"}) {
        EXPECT_EQ(qln.SetIPAddress(bad), 0) << bad;
    }
    EXPECT_EQ(qln.SetIPAddress(nullptr), 0);
    EXPECT_EQ(qln.SetIPAddress("127.0.0.2"), 1);
    ASSERT_EQ(qln.GetIPAddress(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "127.0.0.2") << "an address handed over wins over the environment";
    devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", nullptr);
}

TEST_F(QlnsysTest, AccountIsNeverHandedBackInClear) {
    char id[32] = {}, pw[32] = {};
    // No account has been set yet, so there is nothing to hand back.
    EXPECT_EQ(qln.GetAccount(id, pw, sizeof id), 0);
    ASSERT_EQ(qln.SetAccount("Admin", "Secr3t"), 1);
    ASSERT_EQ(qln.GetAccount(id, pw, sizeof id), 1);
    EXPECT_STREQ(id, "Admin");
    EXPECT_STREQ(pw, "********");
    // A CR in the password would end the line early and send "reboot" as a line of its own.
    EXPECT_EQ(qln.SetAccount("Admin", "a\rreboot"), 0);
}

TEST_F(QlnsysTest, DebugTraceNeverHoldsThePassword) {
    const std::string secret = "Tr4ceSecret";
    const std::string newSecret = "N3wTr4ceSecret";
    // The script uses both secrets by reference; they are declared before the server and so
    // outlive its thread.
    ScriptedServer server([&](ScriptedServer& s) {
        s.Send("login: ");
        s.WaitFor("\r");
        s.Send("Password: ");
        s.WaitFor("\r");
        s.Send(secret + "\r\n>");  // a faulty base echoing the password
        s.WaitFor("\r");
        s.Send("admin ," + newSecret + "," + newSecret + "\r\n\r\n>");
    });
    devtest::BaseAddressOverride base(server.Port());
    qln.DebugMode(1);
    ASSERT_EQ(qln.SetAccount("Admin", secret.c_str()), 1);
    ASSERT_EQ(qln.Connect(), QLN_CONNECT_OK);
    // The new password passes through the trace twice, in the command sent here and in the base's
    // echo of it, and has to be masked both ways.
    const std::string command = "admin ," + newSecret + "," + newSecret + "\r";
    ASSERT_GT(qln.SendBuffer(command.data(), static_cast<int>(command.size())), 0);
    qln.ReadUntil("\r\n>");
    qln.Disconnect();
    qln.DebugMode(0);
    server.Join();

    // Keeps the trailing separator, so "/a/b/test" gives "/a/b/". Without any separator, npos + 1
    // wraps to 0 and the result is empty, which means the current directory.
    const std::string libDir = platform::ExecutablePath().substr(0, platform::ExecutablePath().find_last_of("/\\") + 1);
    std::ifstream file(libDir + "QLNSYS.LOG", std::ios::binary);
    ASSERT_TRUE(file.good()) << "trace file beside the library";
    std::stringstream trace;
    trace << file.rdbuf();
    // Shows that the trace was really written; an empty file would pass the checks below.
    EXPECT_NE(trace.str().find("send: admin ********"), std::string::npos);
    EXPECT_EQ(trace.str().find(secret), std::string::npos);
    // "Tr4ce" is part of both passwords, so this also catches the new one and any piece of either
    // that still contains it.
    EXPECT_EQ(trace.str().find("Tr4ce"), std::string::npos);
}

TEST_F(QlnsysTest, SystemChecksAnswerForThisSystem) {
    const int os = qln.GetOsVersion();
    EXPECT_NE(os, QLN_OS_UNSUPPORTED);
    EXPECT_NE(os, QLN_OS_UNKNOWN);
    EXPECT_EQ(qln.IsTCPIPEnable(), 1);
    EXPECT_EQ(qln.IPRelease(), 0);
    EXPECT_EQ(qln.IPRenew(), 0);
    char buf[4] = {};
    EXPECT_EQ(qln.IPAdapter(-1, buf, sizeof buf), 0);
    EXPECT_EQ(qln.IPAdapter(0, buf, sizeof buf), 0) << "no IPv4 address fits 4 bytes";
}

}  // namespace
