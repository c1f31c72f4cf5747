// What bounds a connection: output a client does not read holds its input back, and a
// connection that does not log in or falls silent loses its slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "SimHarness.h"

namespace basesim_test {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

const std::string kShellWelcome = "\r\nVARNOX base station command shell\r\n\r\n>";

// Writes the command over and over without reading until the connection stops taking
// bytes for stallMs, or cap bytes have gone. Returns the bytes taken (the last command
// may be cut).
size_t WriteUntilHeldBack(RawClient& client, std::string_view command, size_t cap, int stallMs) {
    std::string block;
    while (block.size() < 16 * 1024) block += command;
    size_t taken = 0;
    auto lastProgress = SteadyClock::now();
    while (taken < cap && SteadyClock::now() - lastProgress < milliseconds(stallMs)) {
        size_t n = client.SendWithoutWaiting(std::string_view(block).substr(taken % block.size()));
        if (n > 0) {
            taken += n;
            lastProgress = SteadyClock::now();
        } else {
            std::this_thread::sleep_for(milliseconds(5));
        }
    }
    return taken;
}

TEST(BasesimLimits, UnreadAnswersHoldTheClientBackAndAllArriveInOrderOnceItReads) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    // Small buffers on the client's side: what the connection can hold is then mostly
    // in the simulator's socket buffers.
    RawClient client(sim.Port(), 64 * 1024);
    ASSERT_EQ(client.Login("Admin", ""), kShellWelcome);
    const std::string command = "show sys\r";
    const std::string answer = client.Command("show sys");
    ASSERT_TRUE(answer.ends_with("\r\n>")) << answer;

    // An unbounded simulator takes all of this, keeping about eleven bytes of answer per
    // byte of commands.
    constexpr size_t kUnbounded = 8u << 20;
    size_t taken = WriteUntilHeldBack(client, command, kUnbounded, 1000);
    ASSERT_LT(taken, kUnbounded) << "the simulator kept taking commands whose answers were not read";

    // Complete the cut command, then read: every answer in order and nothing else.
    std::string_view rest = std::string_view(command).substr(taken % command.size());
    if (taken % command.size() == 0) rest = {};
    const size_t expected = (taken + command.size() - 1) / command.size() * answer.size();
    size_t matched = 0;
    bool inOrder = true;
    auto lastData = SteadyClock::now();
    while (matched < expected && inOrder && SteadyClock::now() - lastData < milliseconds(10000)) {
        if (!rest.empty()) rest.remove_prefix(client.SendWithoutWaiting(rest));
        std::string got = client.ReadFor(20);
        if (!got.empty()) lastData = SteadyClock::now();
        for (char c : got) {
            if (matched == expected || c != answer[matched % answer.size()]) {
                inOrder = false;
                break;
            }
            ++matched;
        }
    }
    EXPECT_TRUE(inOrder) << "unexpected byte after " << matched << " of " << expected;
    EXPECT_EQ(matched, expected);
    EXPECT_EQ(client.Command("show sys"), answer);
}

TEST(BasesimLimits, SilentConnectionsLoseTheirSlotsWhileAnActiveOneStays) {
    constexpr int kLimitMs = 3000;
    SimProcess sim({"--login-seconds", "3", "--idle-seconds", "3"});
    ASSERT_TRUE(sim.Started());
    auto firstTaken = SteadyClock::now();

    // 31 of the 32 slots, taken in the ways a stuck or careless client would take them.
    enum class Holder { NeverLoggedIn, IdOnly, IdleShell, UnreadAnswers };
    struct HolderKind {
        Holder kind;
        int count;
        const char* what;
    };
    const HolderKind holderKinds[] = {
        {Holder::UnreadAnswers, 2, "logged in, answers not read"},
        {Holder::IdleShell, 10, "logged in, silent"},
        {Holder::NeverLoggedIn, 10, "silent at the login prompt"},
        {Holder::IdOnly, 9, "silent at the password prompt"},
    };
    std::vector<std::pair<const HolderKind*, std::unique_ptr<RawClient>>> holders;
    for (const HolderKind& holderKind : holderKinds) {
        const Holder kind = holderKind.kind;
        for (int i = 0; i < holderKind.count; ++i) {
            auto client = std::make_unique<RawClient>(sim.Port(), kind == Holder::UnreadAnswers ? 64 * 1024 : 0);
            // Typed ahead where possible: few round trips to take all the slots.
            if (kind != Holder::NeverLoggedIn) client->Send(kind == Holder::IdOnly ? "Admin\r\n" : "Admin\r\n\r\n");
            std::string_view until = kind == Holder::NeverLoggedIn ? "login: " : kind == Holder::IdOnly ? "Password: " : "\r\n>";
            ASSERT_TRUE(client->ReadUntil(until).ends_with(until)) << holderKind.what;
            if (kind == Holder::UnreadAnswers) {
                // A long answer per command: what the client's buffer takes at once is
                // more than the simulator reads before its output is held up.
                std::string commands;
                while (commands.size() < 1024 * 1024) commands += "help\r";
                ASSERT_GT(client->SendWithoutWaiting(commands), 0u);
            }
            holders.emplace_back(&holderKind, std::move(client));
        }
    }
    RawClient active(sim.Port());
    ASSERT_EQ(active.Login("Admin", ""), kShellWelcome);
    const std::string showSys = active.Command("show sys");
    RawClient turnedAway(sim.Port());
    bool number33GotPrompt = turnedAway.ReadUntil("login: ", 1000).ends_with("login: ");
    // Meaningful only while no holder can have run out of time yet (a slow machine may
    // need that long to take the slots).
    if (SteadyClock::now() - firstTaken < milliseconds(kLimitMs)) {
        EXPECT_FALSE(number33GotPrompt) << "a 33rd connection got a slot";
    }

    // The active client keeps its session well past the idle limit while the others lose
    // theirs. Closing is watched without reading, which would let held-up answers flow.
    auto start = SteadyClock::now();
    auto allClosed = [&] {
        return std::all_of(holders.begin(), holders.end(), [](const auto& h) { return h.second->PeerHasClosed(); });
    };
    while (SteadyClock::now() - start < milliseconds(30000) &&
           (!allClosed() || SteadyClock::now() - start < milliseconds(kLimitMs + 1000))) {
        ASSERT_EQ(active.Command("show sys"), showSys);
        std::this_thread::sleep_for(milliseconds(200));
    }
    for (const auto& [holderKind, client] : holders) {
        bool closed = client->PeerHasClosed();
        EXPECT_TRUE(closed) << holderKind->what << ": kept its slot";
        // Closed without a word after what it had been sent before.
        if (closed && holderKind->kind != Holder::UnreadAnswers) {
            client->WaitClosed(1000);
            EXPECT_EQ(client->ReadFor(0), "") << holderKind->what;
        }
    }
    RawClient newcomer(sim.Port());
    EXPECT_EQ(newcomer.Login("Admin", ""), kShellWelcome);
    EXPECT_EQ(active.Command("show sys"), showSys);
}

}  // namespace
}  // namespace basesim_test
