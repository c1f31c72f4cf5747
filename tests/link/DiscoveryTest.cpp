/*
 * Drives BaseLink and ProbeSecurity against replaced library entries on a fake clock and checks
 * the exact order of what happens. The fake entries and the recording host append to the same
 * event list, so library calls and on-screen notices can be compared as one sequence. Tests steer
 * the fakes through the globals below, which the fixture's SetUp puts back to a base that accepts
 * everything. Replies to shell commands come from the fake shell and leave no event, so a state
 * query shows only through its notice and its findings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FakeShell.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "link/DeviceStateQuery.h"
#include "link/Discovery.h"
#include "link/LinkHost.h"
#include "state/WizardState.h"

namespace {

// What the fake libraries and the host saw, in order.
std::vector<std::string> events;
const char* heldAddress = nullptr;  // nullptr: the library knows no address
int setAddressResult = 1;
int setAccountResult = 1;
// Used up from the front; once empty, opens succeed with 1. With {1, -4} the service pass opens,
// the default pass is refused, and a third open would give 1 again.
std::vector<int> openResults;  // one per VxtTelnet_Open, in order
std::string accountId, accountPassword;

int DEVLIB_CALL GetAddress(char* buf, int size) {
    events.push_back("get-address");
    // The caller's buffer is left untouched here, so only the result tells that no address is
    // known.
    if (heldAddress == nullptr) return 0;
    std::snprintf(buf, static_cast<size_t>(size), "%s", heldAddress);
    return 1;
}
int DEVLIB_CALL SetAddress(const char* address) {
    events.push_back(std::string("set-address ") + address);
    return setAddressResult;
}
int DEVLIB_CALL SetAccount(const char* id, const char* password) {
    events.push_back(std::string("account ") + id);
    accountId = id;
    accountPassword = password;
    return setAccountResult;
}
int DEVLIB_CALL Open() {
    events.push_back("open");
    if (openResults.empty()) return 1;
    int result = openResults.front();
    openResults.erase(openResults.begin());
    return result;
}
// Accepts every account but the factory one.
int DEVLIB_CALL RefuseDefaultAccount(const char* id, const char* password) {
    // Called for its recording alone: the event and the stored credentials are kept even for the
    // refused account, while its result is dropped.
    SetAccount(id, password);
    return std::strcmp(id, "Admin") == 0 ? 0 : 1;
}
// Accepts the factory address once (service pass), refuses it after (default pass).
int DEVLIB_CALL AcceptAddressOnce(const char* address) {
    SetAddress(address);
    // SetAddress has already added its event, so the first call counts 1 and is accepted, the
    // second counts 2 and is refused. No counter needs resetting, as clearing the events starts it
    // over.
    return std::count(events.begin(), events.end(), "set-address 192.168.0.1") == 1 ? 1 : 0;
}
int DEVLIB_CALL Close() {
    events.push_back("close");
    return 1;
}

// Writes each host call into the shared event list under its own prefix, so a test can tell a
// failure text ("message ...") from a progress text ("status ...") and see where it falls between
// library calls.
struct RecordingHost : LinkHost {
    void ShowBusy(const char* notice) override { events.push_back(std::string("busy ") + notice); }
    void SetBusyStatus(const char* s) override { events.push_back(std::string("status ") + s); }
    void HideBusy() override { events.push_back("hide-busy"); }
    void SetWaitCursor(bool wait) override { events.push_back(wait ? "hourglass" : "arrow"); }
    void ShowFailure(const char* text) override { events.push_back(std::string("message ") + text); }
};

class DiscoveryTest : public ::testing::Test {
protected:
    // Order matters: fake::Install replaces the whole device table and clears the responder, so
    // the shell and the entries below must be set after it. One test also calls this directly to
    // start each of its cases afresh.
    void SetUp() override {
        fake::Install();
        fake::StandardShell().Install();
        events.clear();
        heldAddress = "127.0.0.1";
        setAddressResult = 1;
        setAccountResult = 1;
        openResults.clear();
        LinkTransport().DeviceEntriesForTesting().QlnTelnet_GetIPAddress = GetAddress;
        LinkTransport().DeviceEntriesForTesting().QlnTelnet_SetIPAddress = SetAddress;
        LinkTransport().DeviceEntriesForTesting().QlnTelnet_SetAccount = SetAccount;
        LinkTransport().StatusEntriesForTesting().VxtTelnet_Open = Open;
        LinkTransport().StatusEntriesForTesting().VxtTelnet_Close = Close;
        SetLinkHost(&host);
        // Eight bytes are the seven characters and the terminator.
        std::memcpy(WizardState.ServiceAccount.Id, "~svc-id", 8);
        std::memcpy(WizardState.ServiceAccount.Password, "~svc-pw", 8);
    }
    void TearDown() override {
        base.Close();  // on the fake clock, whatever a test left open
        // The host is a member of the fixture, so the global pointer must be dropped before the
        // fixture is destroyed.
        SetLinkHost(nullptr);
        fake::Uninstall();
    }
    static bool Saw(const std::string& event) {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    static size_t Count(const std::string& event) {
        return static_cast<size_t>(std::count(events.begin(), events.end(), event));
    }

    // Opens with the factory account, as the registration does on a new base.
    static ConnectResult Connect(BaseLink& base, bool showSearch = false) {
        return base.Connect(DefaultAccount.Id, DefaultAccount.Password, showSearch);
    }

    RecordingHost host;
    BaseLink base;
};

TEST_F(DiscoveryTest, AddressHeldByTheLibraryIsUsedAsIs) {
    EXPECT_EQ(Connect(base), ConnectOk);
    EXPECT_STREQ(base.Address(), "127.0.0.1");
    // The exact list also proves what did not happen: no address was set and no search notice was
    // shown.
    EXPECT_EQ(events, (std::vector<std::string>{"get-address", "account Admin", "open"}));
}

TEST_F(DiscoveryTest, FactoryAddressOnlyWhenTheLibraryHasNone) {
    heldAddress = nullptr;
    EXPECT_EQ(Connect(base), ConnectOk);
    EXPECT_STREQ(base.Address(), "192.168.0.1");
    EXPECT_TRUE(Saw("set-address 192.168.0.1"));

    events.clear();
    setAddressResult = 0;
    EXPECT_EQ(Connect(base, true), ConnectAddressFailed);
    // The refused address ends the attempt before the account, the open and even the requested
    // search notice.
    EXPECT_EQ(events, (std::vector<std::string>{"get-address", "set-address 192.168.0.1"}));
}

TEST_F(DiscoveryTest, ResultCodes) {
    struct Case {
        int accountResult, openResult, expected;
    };
    // A refused account decides the result by itself, whatever open would return. Both 1 and 2
    // count as connected, -4 alone means the login was refused, and other values, the unlisted
    // positive 3 included, are general failures.
    const Case cases[] = {{0, 1, ConnectAccountFailed}, {1, 1, ConnectOk}, {1, 2, ConnectOk},
                          {1, -4, ConnectRefused},      {1, 0, ConnectFailed},
                          {1, -2, ConnectFailed},       {1, 3, ConnectFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "account " << c.accountResult << " open " << c.openResult);
        events.clear();
        setAccountResult = c.accountResult;
        // Assigning replaces what the first case leaves behind, since its open is never reached
        // and its value stays in the list.
        openResults = {c.openResult};
        EXPECT_EQ(Connect(base), c.expected);
        EXPECT_EQ(Saw("open"), c.accountResult == 1);
    }
}

TEST_F(DiscoveryTest, SearchNoticeOnlyWhenAskedFor) {
    Connect(base);
    EXPECT_FALSE(Saw("status VARNOXの検索"));
    Connect(base, true);
    EXPECT_TRUE(Saw("status VARNOXの検索"));
}

TEST_F(DiscoveryTest, NoDeviceModeTouchesNothing) {
    WizardState.NoDeviceMode = 1;
    EXPECT_EQ(Connect(base, true), ConnectOk);
    const ProbeFindings found = ProbeSecurity();
    EXPECT_EQ(found.Security, SecurityNoPassword);
    EXPECT_FALSE(found.StateRead);
    // An empty list covers the host too: without a device the probe shows neither the hourglass
    // nor the busy window.
    EXPECT_TRUE(events.empty());
}

TEST_F(DiscoveryTest, CloseWaitsBeforeTheNextOpen) {
    uint32_t start = fake::Now();
    base.Close();
    // The pause is measured on the fake clock, so it costs the test no real time. It is kept even
    // though nothing was open.
    EXPECT_GE(fake::Now() - start, 500u);
    EXPECT_EQ(events, (std::vector<std::string>{"close"}));
}

// A host that asks for it keeps answering through the pause after closing as through a
// command's wait; the base still gets its whole pause. Once the wizard is being ended
// there is no next open to give the base time for: the pause ends at that callback, the
// connection closed all the same.
TEST_F(DiscoveryTest, CloseCallsTheHostBackThroughItsPause) {
    struct WaitingHost : RecordingHost {
        int CommandWaitIntervalMs() const override { return 200; }
        bool WhileCommandWaits() override {
            calls.push_back(fake::Now());
            // Returning false asks for the wait to end. With stopAt 2 the first callback sees 1 <
            // 2 and goes on, the second sees 2 < 2 and stops; SIZE_MAX is not reached, so by
            // default the pause runs out.
            return calls.size() < stopAt;
        }
        std::vector<uint32_t> calls;
        size_t stopAt = SIZE_MAX;
    } waiting;
    SetLinkHost(&waiting);
    uint32_t start = fake::Now();
    base.Close();
    uint32_t took = fake::Now() - start;
    EXPECT_GE(took, 500u);
    // The pause may overshoot its 500 ms, but by less than one 200 ms interval.
    EXPECT_LT(took, 700u);
    EXPECT_EQ(events, (std::vector<std::string>{"close"}));
    // From the close to the end of the pause, no gap longer than the interval.
    ASSERT_GE(waiting.calls.size(), 3u);
    // The first callback comes before any time has passed, and the last one exactly when Close
    // returns.
    EXPECT_EQ(waiting.calls.front(), start);
    EXPECT_EQ(waiting.calls.back(), start + took);
    for (size_t i = 1; i < waiting.calls.size(); ++i) EXPECT_LE(waiting.calls[i] - waiting.calls[i - 1], 200u);

    waiting.calls.clear();
    waiting.stopAt = 2;  // stopped at the second callback
    events.clear();
    start = fake::Now();
    base.Close();
    took = fake::Now() - start;
    // The waiting host is local to this test, so the fixture's host must be back before TearDown
    // closes again.
    SetLinkHost(&host);
    EXPECT_EQ(events, (std::vector<std::string>{"close"}));
    EXPECT_EQ(waiting.calls.size(), 2u);
    // Callbacks fall at 0 and 200 ms, and the second one ends the pause there instead of at 500
    // ms.
    EXPECT_EQ(took, 200u);
}

TEST_F(DiscoveryTest, ProbeWithoutPasswordSet) {
    const ProbeFindings found = ProbeSecurity();
    EXPECT_EQ(found.Security, SecurityNoPassword);
    // Two passes: the service account logs in and reads the state, then, after a close, the
    // factory account shows whether a password is set. The search notice belongs to the first pass
    // only, and the busy window goes before the cursor is restored.
    const std::vector<std::string> expected = {
        "hourglass", "busy VARNOXにアクセスしています。", "get-address",
        "status VARNOXの検索", "account ~svc-id", "open", "status 設定値の取得", "close",
        "get-address", "account Admin", "open", "close", "hide-busy", "arrow"};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(found.StateRead);
    EXPECT_EQ(found.State.ModemType, 2);
    EXPECT_STREQ(found.State.DeviceName, "base-1");
    // The factory account was handed over last, so its empty password is what remains recorded.
    EXPECT_EQ(accountPassword, "");
}

TEST_F(DiscoveryTest, ProbeWithPasswordSet) {
    openResults = {1, -4};
    EXPECT_EQ(ProbeSecurity().Security, SecurityPasswordSet);
    // One close ends the service pass; the other follows the refused factory login, although that
    // open did not succeed.
    EXPECT_EQ(Count("close"), 2u);
    // A refused factory login is an answer rather than a failure, so no text starting with
    // "message" may appear.
    EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                             [](const std::string& e) { return e.rfind("message", 0) == 0; }));
}

TEST_F(DiscoveryTest, ProbeFailuresShowTheirMessageAndCloseWhatIsOpen) {
    // The opens double as the expected number of open calls: a probe that tried one more would
    // find the list empty, succeed and fail the count.
    struct Case {
        const char* name;
        std::vector<int> opens;
        bool refuseDefaultAccount;
        bool breakQuery;
        const char* message;
        size_t closes;
    };
    const Case cases[] = {
        {"service login fails: default pass not tried", {-2}, false, false,
         "message VARNOXに接続できませんでした。", 0},
        {"service login refused", {-4}, false, false, "message VARNOXに接続できませんでした。", 0},
        {"state query fails", {1}, false, true,
         "message VARNOXへのコマンド送信に失敗しました。\nコマンド：設定値取得", 1},
        {"default account not accepted", {1}, true, false,
         "message VARNOXへの接続に失敗しました(ID・パスワード未設定)。", 1},
        {"default open fails", {1, -3}, false, false,
         "message VARNOXに接続できませんでした(一般エラー)。", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the entries, the shell and the event list, which the previous case may have
        // changed; the overrides below must therefore follow it.
        SetUp();
        openResults = c.opens;
        if (c.breakQuery) {
            fake::Shell broken = fake::StandardShell();
            broken.outputs["show pppoe hub"] = "ERROR";
            broken.Install();
        }
        if (c.refuseDefaultAccount) {
            LinkTransport().DeviceEntriesForTesting().QlnTelnet_SetAccount = RefuseDefaultAccount;
        }
        const ProbeFindings found = ProbeSecurity();
        EXPECT_EQ(found.Security, SecurityProbeFailed);
        // The state counts as read once the probe has got to the default pass. That is a second
        // open, or the refused factory account, which stops the probe before its second open.
        EXPECT_EQ(found.StateRead, c.opens.size() > 1 || c.refuseDefaultAccount);
        EXPECT_EQ(Count("open"), c.opens.size());
        EXPECT_EQ(Count("close"), c.closes);
        // The message comes while the busy window is up and before the closing.
        auto message = std::find(events.begin(), events.end(), std::string(c.message));
        ASSERT_NE(message, events.end());
        // Only a failed query has its connection still open when the message appears. In the
        // default-pass failures the one close came earlier, at the end of the service pass.
        EXPECT_EQ(std::count(message, events.end(), "close"), c.breakQuery ? 1 : 0);
        EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
                  (std::vector<std::string>{"hide-busy", "arrow"}));
    }
}

TEST_F(DiscoveryTest, ProbeWithoutAddressReportsTheAddressError) {
    openResults = {1};
    heldAddress = nullptr;
    // The service pass gets the factory address accepted and connects; the default pass asks
    // again, is refused, and so reports the address error.
    LinkTransport().DeviceEntriesForTesting().QlnTelnet_SetIPAddress = AcceptAddressOnce;
    EXPECT_EQ(ProbeSecurity().Security, SecurityProbeFailed);
    EXPECT_TRUE(Saw("message VARNOXが見つかりません(IPアドレスエラー)。"));
}

// A host that asks for it is called back while the probe's commands wait: a base that
// leaves a command unanswered does not stop the program's messages for the time-out.
TEST_F(DiscoveryTest, ProbeCallsTheHostBackWhileACommandWaits) {
    struct WaitingHost : RecordingHost {
        int CommandWaitIntervalMs() const override { return 250; }
        bool WhileCommandWaits() override {
            calls.push_back(fake::Now());
            return true;
        }
        std::vector<uint32_t> calls;
    } waiting;
    SetLinkHost(&waiting);
    fake::Shell silent = fake::StandardShell();
    // A command missing from the map gets no reply at all, unlike "ERROR", so the query has to run
    // into its time-out.
    silent.outputs.erase("show pppoe hub");
    silent.Install();
    EXPECT_EQ(ProbeSecurity().Security, SecurityProbeFailed);
    SetLinkHost(&host);  // the host goes with this test; the tear-down closes with the fixture's
    // The query's 15-second time-out, called back every 250 ms.
    EXPECT_GE(waiting.calls.size(), static_cast<size_t>(StateQueryTimeoutMs / 250));
    for (size_t i = 1; i < waiting.calls.size(); ++i) EXPECT_LE(waiting.calls[i] - waiting.calls[i - 1], 250u);
}

TEST_F(DiscoveryTest, ServiceAccountIsHandedOverByteForByte) {
    // A scrambled form may end in any byte, also one that would start a double-byte
    // character; nothing may be cut.
    const char id[10] = {'~', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', '\x81'};
    std::memcpy(WizardState.ServiceAccount.Id, id, sizeof id);
    std::memcpy(WizardState.ServiceAccount.Password, "~\x9f\xe0pw", 6);
    // Failing the first open ends the probe there, so the factory account does not overwrite the
    // recorded one.
    openResults = {-2};
    ProbeSecurity();
    EXPECT_EQ(accountId, std::string(id, sizeof id));
    EXPECT_EQ(accountPassword, "~\x9f\xe0pw");
}

}  // namespace
