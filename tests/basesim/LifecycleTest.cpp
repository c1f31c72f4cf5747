// Saving, restarting, the state file across runs, and the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

#include "SimHarness.h"

namespace basesim_test {
namespace {

// Connects until the login prompt comes; true when it came before the time ran out.
bool WaitForLoginPrompt(uint16_t port, int timeoutMs) {
    // The deadline is checked between tries, and a try may itself wait 1000 ms for the prompt, so
    // the call can run about a second over timeoutMs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        RawClient probe(port);
        if (probe.ReadUntil("login: ", 1000).ends_with("login: ")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Cuts "MODE ........ router2" out of the "show sys" answer, without its line end. If the line is
// missing, the whole answer is returned, so a failed comparison shows what came instead. The login
// uses an empty password, so this works only while Admin has none.
std::string ModeLine(uint16_t port) {
    std::string reply = RunAsAdmin(port, {"show sys"})[0];
    size_t at = reply.find("MODE ........ ");
    return at == std::string::npos ? reply : reply.substr(at, reply.find('\r', at) - at);
}

TEST(BasesimLifecycle, RestartClosesEverySessionStaysAwayAndComesBackWithTheSavedConfiguration) {
    TempDir dir;
    SimProcess sim({"--state", dir.File("state"), "--restart-seconds", "1.5"});
    ASSERT_TRUE(sim.Started());
    RawClient bystander(sim.Port());
    bystander.Login("Admin", "");
    RawClient client(sim.Port());
    client.Login("Admin", "");
    client.Command("sys mode router2");
    client.Command("save sys");
    client.Command("sys mode hub");  // not saved: lost by the restart
    client.Send("reboot\r");
    EXPECT_EQ(client.ReadUntil("\r\n>"), "reboot\r\nRestarting system.\r\n");
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_TRUE(bystander.WaitClosed());

    RawClient early(sim.Port());
    // The 2000 ms outlast the 1.5 s restart, so a connection merely held until the simulator is
    // back would show its prompt here and fail the test. WaitClosed is false for a client that
    // never connected, so the simulator has to accept this connection and then close it.
    EXPECT_EQ(early.ReadUntil("login: ", 2000).find("login: "), std::string::npos);
    EXPECT_TRUE(early.WaitClosed());
    ASSERT_TRUE(WaitForLoginPrompt(sim.Port(), 10000));
    EXPECT_EQ(ModeLine(sim.Port()), "MODE ........ router2");
    EXPECT_EQ(sim.TranscriptValues(Kind::Event), std::vector<std::string>{"restart"});
}

TEST(BasesimLifecycle, RestartTimeZeroIsBackAtOnceAndNeverStaysAway) {
    SimProcess quick({"--restart-seconds", "0"});
    SimProcess gone({"--restart-seconds", "never"});
    ASSERT_TRUE(quick.Started() && gone.Started());
    // No prompt follows a reboot, so RunAsAdmin returns when the connection closes.
    for (SimProcess* sim : {&quick, &gone}) RunAsAdmin(sim->Port(), {"reboot"});
    EXPECT_TRUE(WaitForLoginPrompt(quick.Port(), 5000));
    EXPECT_FALSE(WaitForLoginPrompt(gone.Port(), 1000));
}

TEST(BasesimLifecycle, StateFileIsPrivateAndLoadedByTheNextRun) {
    TempDir dir;
    std::string state = dir.File("state");
    {
        // The block ends this process before the next run starts, so the second one can know these
        // settings only from the file.
        SimProcess first({"--state", state, "--name", "FromOptions"});
        ASSERT_TRUE(first.Started());
        // 0x83 checks that a byte outside ASCII survives saving. The A is written \x41 because a
        // plain A would be taken as a further digit of the hex escape.
        RunAsAdmin(first.Port(), {"sys name Saved\x83\x41", "admin ,Pw9x,Pw9x", "save sys"});
    }
    struct stat st {};
    ASSERT_EQ(stat(state.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The saved file wins over the model options of the next run.
    SimProcess second({"--state", state, "--name", "FromOptions"});
    ASSERT_TRUE(second.Started());
    RawClient client(second.Port());
    // The empty password is refused because the saved one was loaded. A refused connection is
    // closed, so the next login takes a new one.
    EXPECT_EQ(client.Login("Admin", ""), "\r\nLogin incorrect\r\n");
    RawClient admin(second.Port());
    admin.Login("Admin", "Pw9x");
    EXPECT_NE(admin.Command("show sys").find("NAME ........ Saved\x83\x41\r\n"), std::string::npos);
}

TEST(BasesimLifecycle, BadCommandLinesAndStateFilesStopWithoutRepeatingSecrets) {
    TempDir dir;
    std::string state = dir.File("state");
    FILE* f = std::fopen(state.c_str(), "w");
    std::fputs("name=X\nadmin_password=has blank\n", f);
    std::fclose(f);
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{"--admin-password", "bad,secret"}, 2},
        {{"--modem", "external"}, 2},
        {{"--fault", "show sys=explode"}, 2},
        {{"--fault", "show sys"}, 2},
        {{"--restart-seconds", "soon"}, 2},
        {{"--login-seconds", "0"}, 2},
        {{"--idle-seconds", "-5"}, 2},
        {{"--listen", "localhost"}, 2},
        {{"--state", state}, 2},
        {{"--bogus", "1"}, 2},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(RunSimulatorToExit(c.args, output), c.status) << c.args[0];
        bool usageShown = output.find("usage: varnox-basesim") != std::string::npos;
        // The usage text goes with bad options; with --state the option is fine and the contents
        // of its file are not.
        EXPECT_EQ(usageShown, c.args[0] != "--state") << c.args[0];
        EXPECT_EQ(output.find("secret"), std::string::npos) << output;
        EXPECT_EQ(output.find("has blank"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace basesim_test
