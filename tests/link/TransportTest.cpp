// The open's thread: the stop is looked at before every open, nothing else reaches the
// libraries while one runs, an exception leaves the open to its thread (which closes
// what it opened) at once, and the wait for it runs on the program's clock like every
// other wait of the link.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FakeBase.h"
#include "link/BaseLink.h"
#include "link/LinkHost.h"
#include "link/Transport.h"
#include "state/WizardState.h"

namespace {

// A status library whose open blocks until the test lets it return (or, so that a fault
// shows as a failure and not a hang, until two seconds have passed).
struct BlockingLibrary {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool timedOut = false;
    int result = 1;
    std::atomic<int> opens{0};
    std::atomic<bool> returned{false};
    std::atomic<int> closes{0};
    std::atomic<int> otherCalls{0};

    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    // Real time: the open's thread and the library keep real time, whatever the test clock.
    bool WaitUntilReturned() {
        for (int i = 0; i < 400 && LinkTransport().Opening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !LinkTransport().Opening();
    }
};
BlockingLibrary* library = nullptr;

int DEVLIB_CALL BlockingOpen() {
    ++library->opens;
    std::unique_lock<std::mutex> lock(library->mutex);
    if (!library->changed.wait_for(lock, std::chrono::seconds(2), [] { return library->released; }))
        library->timedOut = true;
    library->returned = true;
    return library->result;
}
int DEVLIB_CALL CountedClose() {
    ++library->closes;
    return 1;
}
int DEVLIB_CALL CountedGetMode() {
    ++library->otherCalls;
    return 1;
}
int DEVLIB_CALL CountedSend(const char*, int len) {
    ++library->otherCalls;
    return len;
}
int DEVLIB_CALL CountedAddress(char* buf, int size) {
    std::snprintf(buf, static_cast<size_t>(size), "127.0.0.1");
    return 1;
}
int DEVLIB_CALL TakesAccount(const char*, const char*) { return 1; }

// A host at the wizard's interval whose callback the test fills in.
struct ScriptedHost : LinkHost {
    std::function<bool()> onWait;
    std::function<void()> onStatus;
    bool stop = false;
    int CommandWaitIntervalMs() const override { return 50; }
    bool WhileCommandWaits() override { return onWait ? onWait() : !stop; }
    void SetBusyStatus(const char*) override {
        if (onStatus) onStatus();
    }
    bool StopRequested() const override { return stop; }
};

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Install();
        library = &lib;
        StatusLibraryEntries& status = LinkTransport().StatusEntriesForTesting();
        status.VxtTelnet_Open = BlockingOpen;
        status.VxtTelnet_Close = CountedClose;
        status.VxtGetMode = CountedGetMode;
        DeviceLibraryEntries& device = LinkTransport().DeviceEntriesForTesting();
        device.QlnTelnet_GetIPAddress = CountedAddress;
        device.QlnTelnet_SetAccount = TakesAccount;
        device.QlnTelnet_SendBuffer = CountedSend;
        SetLinkHost(&host);
    }
    void TearDown() override {
        lib.Release();
        EXPECT_TRUE(lib.WaitUntilReturned());
        SetLinkHost(nullptr);
        fake::Uninstall();
        library = nullptr;
    }

    ConnectResult Connect(BaseLink& base, bool showSearch = false) {
        return base.Connect(DefaultAccount.Id, DefaultAccount.Password, showSearch);
    }

    BlockingLibrary lib;
    ScriptedHost host;
};

// A Yes may be answered wherever messages are processed before an open: no open follows.
TEST_F(TransportTest, StopAnsweredBeforeAnOpenOpensNothing) {
    lib.Release();  // an open made by mistake returns at once
    struct Case {
        const char* where;
        std::function<void(ScriptedHost&, BaseLink&)> before;  // what runs, the stop set in it
        bool showSearch;
    };
    const Case cases[] = {
        {"already stopped", [](ScriptedHost& h, BaseLink&) { h.stop = true; }, false},
        {"while the busy window's status is set",
         [](ScriptedHost& h, BaseLink&) { h.onStatus = [&h] { h.stop = true; }; }, true},
        {"during the pause after a close",
         [](ScriptedHost& h, BaseLink& base) {
             h.onWait = [&h] {
                 h.stop = true;
                 return false;
             };
             base.Close();
             h.onWait = nullptr;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        host = ScriptedHost{};
        lib.opens = 0;
        BaseLink base;
        c.before(host, base);
        EXPECT_EQ(Connect(base, c.showSearch), ConnectFailed);
        EXPECT_EQ(lib.opens, 0);
    }
}

// While the open runs, whatever the message handlers call is refused without reaching
// the library (also a second open); after it, calls go through again.
TEST_F(TransportTest, CallsDuringAnOpenAreRefused) {
    struct Seen {
        int mode, send, receive, secondOpen;
    };
    std::vector<Seen> seen;
    host.onWait = [&] {
        if (seen.size() == 3) return true;  // released: the open may return any moment
        char c = 0;
        seen.push_back({LinkTransport().Status(&StatusLibraryEntries::VxtGetMode),
                        LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_SendBuffer, "x\r", 2),
                        LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_RecvBufferWait, &c, 1, 1000),
                        LinkTransport().Open()});
        if (seen.size() == 3) lib.Release();
        return true;
    };
    BaseLink base;
    EXPECT_EQ(Connect(base), ConnectOk);
    host.onWait = nullptr;
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.mode, 0);
        EXPECT_EQ(s.send, 0);
        EXPECT_EQ(s.receive, -1) << "a receive refused reads as a closed connection";
        EXPECT_EQ(s.secondOpen, OpenStopped);
    }
    EXPECT_EQ(lib.otherCalls, 0);
    EXPECT_EQ(lib.opens, 1);
    EXPECT_FALSE(lib.timedOut);
    EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetMode), 1);
    EXPECT_EQ(lib.otherCalls, 1);
}

// An exception from a message handler during the open leaves the wait at once (the
// window does not freeze until the login ends); the open's thread closes what it opened.
TEST_F(TransportTest, ExceptionDuringAnOpenLeavesAtOnceAndTheConnectionIsClosed) {
    host.onWait = [] () -> bool { throw std::runtime_error("handler failed"); };
    BaseLink base;
    EXPECT_THROW(Connect(base), std::runtime_error);
    EXPECT_FALSE(lib.returned) << "the exception came out only after the open had returned";
    EXPECT_TRUE(LinkTransport().Opening());
    EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetMode), 0);
    EXPECT_EQ(lib.closes, 0);
    lib.Release();
    ASSERT_TRUE(lib.WaitUntilReturned());
    EXPECT_EQ(lib.closes, 1) << "the connection the open made is left open";
    EXPECT_FALSE(lib.timedOut);
}

// A Yes during the open ends the wait at the next callback, not when the login ends.
TEST_F(TransportTest, StopDuringAnOpenGivesItUp) {
    int calls = 0;
    host.onWait = [&] { return ++calls < 3; };
    BaseLink base;
    EXPECT_EQ(Connect(base), ConnectFailed);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(lib.returned) << "the open was waited out";
    lib.Release();
    ASSERT_TRUE(lib.WaitUntilReturned());
    EXPECT_EQ(lib.closes, 1);
}

// The open's wait counts on the program's clock (here the fake one, which moves only
// when the program sleeps): one callback per interval, none missed, none early.
TEST_F(TransportTest, OpenWaitsOnTheProgramsClock) {
    std::vector<uint32_t> at;
    host.onWait = [&] {
        at.push_back(fake::Now());
        if (at.size() == 5) lib.Release();
        return true;
    };
    BaseLink base;
    EXPECT_EQ(Connect(base), ConnectOk);
    ASSERT_GE(at.size(), 5u);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(at[i] - at[i - 1], 50u) << "callback " << i;
}

}  // namespace
