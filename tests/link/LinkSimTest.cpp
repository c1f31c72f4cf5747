// The real libraries, loaded by file name, against varnox-basesim on loopback.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/AccountScramble.h"
#include "FakeBase.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "link/BaseLink.h"
#include "link/Discovery.h"
#include "link/LinkHost.h"
#include "state/WizardState.h"
#include "support/SimulatedBase.h"
#include "support/TempDir.h"
#include "support/TestClock.h"

namespace {

using Options = std::vector<std::string>;

const char ServiceId[] = "svc01";
const char ServicePassword[] = "Pass-01";

// Keeps the failure texts alone; the other notices fall to LinkHost's own handling.
struct MessageHost : LinkHost {
    std::vector<std::string> messages;
    void ShowFailure(const char* text) override { messages.emplace_back(text); }
};

template <size_t N>
void HoldScrambled(char (&field)[N], const char* plain) {
    std::string scrambled;
    // The assertions return from this helper only, and they need it to return void. The size must
    // stay below N because the terminator is copied too.
    ASSERT_TRUE(devlibs::Scramble(plain, &scrambled));
    ASSERT_LT(scrambled.size(), N);
    std::memcpy(field, scrambled.c_str(), scrambled.size() + 1);
}

// Each test starts a simulated base, binds the real libraries to it over loopback and talks to it
// through BaseLink. The base's transcript gives a second view, so a test can compare what the link
// reports with what the base saw.
class LinkSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::make_unique<support::TempDir>("varnox-sim");
        setenv("VARNOX_CONFIG_DIR", (dir->Path() / "config").c_str(), 1);
        // Must come before the service account is stored, as a reset afterwards would discard it.
        // The wizard holds the scrambled form while the simulator is given the plain one, so a
        // successful service login also shows that the two match.
        ResetWizardState();
        HoldScrambled(WizardState.ServiceAccount.Id, ServiceId);
        HoldScrambled(WizardState.ServiceAccount.Password, ServicePassword);
        SetLinkHost(&host);
        // The link's pauses (before each command, at a close, at an unbind) last a tenth of
        // their time. Its time-outs pass while the libraries wait on the base, in real
        // time, which is what the simulator's faults are measured against.
        support::testclock::InstallShortened(10);
    }

    void TearDown() override {
        SetLinkHost(nullptr);
        // Unbinding pauses, so it has to happen while the shortened clock is still installed. The
        // directory goes last because the simulated base was started in it.
        StopBase();
        support::testclock::Remove();
        dir.reset();
    }

    // Starts a simulated base and binds the libraries to it. The service account is
    // added unless the options name one.
    void StartBase(Options options) {
        // Lets a test call this once per case: the previous base and its bindings are gone before
        // the new one starts.
        StopBase();
        bool namesAccount = false;
        // A case that names its own service account keeps it, which is how a base that does not
        // know the wizard's account is set up.
        for (const std::string& o : options) namesAccount |= o == "--service-account";
        if (!namesAccount) {
            options.push_back("--service-account");
            options.push_back(std::string(ServiceId) + ":" + ServicePassword);
        }
        base = std::make_unique<support::SimulatedBase>(dir->Path());
        ASSERT_TRUE(base->Start(options)) << "simulator did not start";
        // The address and the port must be in the environment before the libraries are bound
        // below; the port is known only once the simulator has started.
        setenv("VARNOX_BASE_ADDRESS", "127.0.0.1", 1);
        setenv("VARNOX_BASE_PORT", std::to_string(base->Port()).c_str(), 1);
        ASSERT_EQ(BindDeviceLibrary(1), 1);
        ASSERT_EQ(BindStatusLibrary(1), 1);
        // Never let the wizard fall back to its factory address from a test.
        char address[128] = {};
        ASSERT_EQ(LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_GetIPAddress, address, sizeof address), 1);
        ASSERT_STREQ(address, "127.0.0.1");
    }

    void StopBase() {
        // The libraries are released before the base they talk to is destroyed. This also runs
        // when no base was started, where resetting the empty pointer does nothing.
        BindDeviceLibrary(0);
        BindStatusLibrary(0);
        base.reset();
    }

    void UseAccount(const char* id, const char* password) {
        accountId = id;
        accountPassword = password;
    }
    ConnectResult Connect() { return link.Connect(accountId, accountPassword, false); }

    // Gives 0 when the command succeeded, 1 when the base answered with an error, and NoMatch when
    // no complete answer came within the time-out.
    int Shell(const char* command, int timeoutMs) { return link.Channel().SendShellCommand(command, timeoutMs); }

    // The logins the base saw, in order: "login ID" or "login ID refused".
    std::vector<std::string> Logins() const {
        std::vector<std::string> logins;
        // Takes only events that start with "login ", so restarts and other events do not disturb
        // the comparison.
        for (const std::string& e : base->ReadTranscript().Events())
            if (e.rfind("login ", 0) == 0) logins.push_back(e);
        return logins;
    }

    std::unique_ptr<support::TempDir> dir;
    std::unique_ptr<support::SimulatedBase> base;
    MessageHost host;
    BaseLink link;
    std::string accountId, accountPassword;
};

TEST_F(LinkSimTest, ProbeOutcomes) {
    struct Case {
        const char* name;
        Options options;
        int securityState;
        const char* message;
        std::vector<std::string> logins;  // as the base saw them, in order
    };
    // The outcome is 0 for no password, 1 for a password set and -1 for a failed probe. When the
    // service login is refused the factory account is not tried, so the last case has a single
    // login.
    const Case cases[] = {
        {"new base", {}, 0, nullptr,
         {"login svc01", "login Admin"}},
        {"administrator password set", {"--admin-password", "Secret-9"}, 1, nullptr,
         {"login svc01", "login Admin refused"}},
        {"service account unknown to the base", {"--service-account", "other:Other-1"}, -1,
         "VARNOXに接続できませんでした。", {"login svc01 refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host outlives the cases, so an earlier message would otherwise count against the
        // next one.
        host.messages.clear();
        StartBase(c.options);
        EXPECT_EQ(ProbeSecurity().Security, c.securityState);
        if (c.message) {
            EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
        EXPECT_EQ(Logins(), c.logins);
        // The plain service password must not show up anywhere in the base's transcript.
        EXPECT_EQ(base->TranscriptText().find(ServicePassword), std::string::npos);
    }
}

TEST_F(LinkSimTest, LoginAcceptedAndRefused) {
    StartBase({"--admin-password", "Secret-9"});
    struct Case {
        const char* password;
        int result;
    };
    // All three logins go to the same base, so the last one also shows that two refusals do not
    // block a correct password.
    for (const Case& c : {Case{"", ConnectRefused}, Case{"wrong", ConnectRefused},
                          Case{"Secret-9", ConnectOk}}) {
        SCOPED_TRACE(c.password);
        UseAccount("Admin", c.password);
        EXPECT_EQ(Connect(), c.result);
        // Only the accepted login leaves a connection to use and close; the command proves that it
        // really works.
        if (c.result == ConnectOk) {
            EXPECT_EQ(Shell("show sys", 5000), 0);
            link.Close();
        }
    }
}

TEST_F(LinkSimTest, StateQueryOfEachModel) {
    struct Case {
        const char* name;
        Options options;
        int sysMode, baseType, modemType, dslLineState;
        const char* modemId;
    };
    // The numbers are system mode, base type, modem type and line state. Both router2 and router3
    // read as mode 3, router4 as 4. The modem is 2 for internal, 1 for include and 0 for none; the
    // line state is 0 for "No DSL" and 2 where there is no modem.
    const Case cases[] = {
        {"internal modem in PPPoE",
         {"--modem", "internal", "--base-type", "include-ta", "--mode", "router2", "--adsl",
          "include", "--adslmode", "pppoe", "--name", "base-7"},
         3, 0, 2, 1, "VXR27PL ADSL MODEM Ver1.20"},
        {"include modem",
         {"--modem", "include", "--base-type", "adapter", "--mode", "router3", "--line-state",
          "No DSL", "--modem-id", "TA-100"},
         3, 1, 1, 0, "TA-100"},
        {"no modem", {"--modem", "none", "--base-type", "other", "--mode", "router4"}, 4, 2, 0,
         2, ""},
    };
    // Shared by all cases on purpose of the checks below: a field the query failed to set would
    // keep the previous base's value. The empty modem ID must replace "TA-100", and the default
    // name must replace "base-7".
    BaseState state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartBase(c.options);
        UseAccount("Admin", "");
        ASSERT_EQ(Connect(), ConnectOk);
        EXPECT_TRUE(link.ReadState(true, state));
        // Closed before the comparisons, which need only the values already read.
        link.Close();
        EXPECT_EQ(state.SysMode, c.sysMode);
        EXPECT_EQ(state.BaseType, c.baseType);
        EXPECT_EQ(state.ModemType, c.modemType);
        EXPECT_EQ(state.DslLineState, c.dslLineState);
        EXPECT_STREQ(state.ModemId, c.modemId);
        EXPECT_EQ(state.PppoeHub, 0);
    }
    EXPECT_STREQ(state.DeviceName, "VARNOX");  // the last base's default name
}

// A command the base fails, and what the command channel makes of it with a 1.5 s
// time-out. One test case per fault: most of them wait out the time-out (the base's real
// time), side by side.
struct FaultCase {
    const char* fault;
    int result;
};

// GoogleTest finds this by its name and argument types and prints the fault's text for a failing
// case instead of the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.fault; }

class LinkSimFault : public LinkSimTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LinkSimFault, EndsInItsResult) {
    const FaultCase& c = GetParam();
    StartBase({"--fault", c.fault});
    UseAccount("Admin", "");
    ASSERT_EQ(Connect(), ConnectOk);
    // The 1500 ms limit separates the two delay faults: 400 ms still arrives in time, 3000 ms does
    // not.
    EXPECT_EQ(Shell("show sys", 1500), c.result);
    if (std::strstr(c.fault, "huge")) {
        // The oversized answer fills the buffer up to its last byte, which is left for the
        // terminator; the rest is not kept.
        EXPECT_EQ(std::strlen(link.Channel().Reply()), static_cast<size_t>(ReplyBufferSize - 1));
    }
    if (c.result == 0) {
        // A result of 0 is not enough: the slow answers must also have left their output in the
        // reply buffer.
        EXPECT_NE(std::strstr(link.Channel().Reply(), "MODE"), nullptr);
    }
    link.Close();
}

// "garbage_300": the fault's kind and parameter.
std::string FaultName(const ::testing::TestParamInfo<FaultCase>& info) {
    std::string name;
    // Starts behind the equals sign, so every fault must contain one. Other characters become
    // underscores because GoogleTest allows only letters, digits and underscores here; two faults
    // that differ only in such characters would clash. The cast keeps isalnum within its valid
    // range.
    for (const char* c = std::strchr(info.param.fault, '=') + 1; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Only an explicit error gives 1. Silence, a dropped connection, garbage and an oversized answer
// all end as NoMatch, while a slow answer that completes in time gives 0.
INSTANTIATE_TEST_SUITE_P(ShowSys, LinkSimFault,
                         ::testing::Values(FaultCase{"show sys=error", 1}, FaultCase{"show sys=silent", NoMatch},
                                           FaultCase{"show sys=drop", NoMatch},
                                           FaultCase{"show sys=garbage:300", NoMatch},
                                           FaultCase{"show sys=huge:6000", NoMatch},
                                           FaultCase{"show sys=drip:20", 0}, FaultCase{"show sys=delay:400", 0},
                                           FaultCase{"show sys=delay:3000", NoMatch}),
                         FaultName);

TEST_F(LinkSimTest, FailingReadCommandFailsTheProbe) {
    StartBase({"--fault", "show pppoe hub=error"});
    // The service login works here, so the failure comes from the state query, which needs this
    // command's answer.
    EXPECT_EQ(ProbeSecurity().Security, SecurityProbeFailed);
    EXPECT_EQ(host.messages, std::vector<std::string>{
                                 "VARNOXへのコマンド送信に失敗しました。\nコマンド：設定値取得"});
    // The connection was closed: the factory login is possible again at once.
    UseAccount("Admin", "");
    EXPECT_EQ(Connect(), ConnectOk);
    link.Close();
}

TEST_F(LinkSimTest, RestartReportsUntilTheBaseAnswers) {
    StartBase({"--restart-seconds", "1"});
    UseAccount("Admin", "");
    ASSERT_EQ(Connect(), ConnectOk);
    LinkTransport().Status(&StatusLibraryEntries::VxtReboot);
    // Asked right after the reboot, the base must already report that it is not ready; otherwise
    // the loop below would end at once and prove nothing.
    EXPECT_NE(LinkTransport().Status(&StatusLibraryEntries::VxtGetInfo, 4), 0);
    auto start = std::chrono::steady_clock::now();
    // Polls in real time, since the simulator restarts in real time. The 20-second limit keeps a
    // base that does not return from hanging the test.
    while (LinkTransport().Status(&StatusLibraryEntries::VxtGetInfo, 4) != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Asked once more because the loop may also have ended at its time limit.
    EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetInfo, 4), 0);
    link.Close();
    // Exactly one restart: polling during the restart must not have triggered another.
    EXPECT_EQ(base->ReadTranscript().Values(support::TranscriptRecord::Kind::Event),
              std::vector<std::string>{"restart"});
    // The base has to accept a fresh login after the restart, beyond merely answering the status
    // call.
    EXPECT_EQ(Connect(), ConnectOk);
    link.Close();
}

}  // namespace
