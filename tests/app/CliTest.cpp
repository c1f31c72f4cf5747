// vxsyswiz-cli as a script runs it, against the simulator on loopback: the JSON events of
// a registration and of a failure, the read-only inspection, answers merged from a file
// and standard input, and a base that comes up after the runner has started.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/AccountScramble.h"
#include "support/BuildPaths.h"
#include "support/SimulatedBase.h"
#include "support/TempDir.h"
#include "support/TestClock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string CliProgram() { return support::BuildPath(VARNOX_CLI_PATH).string(); }

// The runner's own waits (the wireless pause, the restart wait, the polls between its
// attempts). Shortened, each lasts a tenth of its time while the runner's tick counter
// counts it whole: the same waits in the same order, with their limits and messages. The
// simulator is never given the shortened clock: its restart and its held-back replies
// keep real time.
enum class RunnerClock {
    Shortened,
    Real,
    // Real where the run keeps the real waits (the linux preset), else shortened.
    RunWaits,
};

constexpr char RunnerClockVariable[] = "VARNOX_TEST_CLOCK";

// This process's environment for the runner, with the runner's clock.
std::vector<std::string> RunnerEnvironment(RunnerClock clock) {
    const std::string prefix = std::string(RunnerClockVariable) + "=";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::string(*entry).rfind(prefix, 0) != 0) environment.emplace_back(*entry);
    const bool real = clock == RunnerClock::Real ||
                      (clock == RunnerClock::RunWaits && support::testclock::RealWaitsWanted());
    if (!real) environment.push_back(prefix + "waits/10");
    return environment;
}

// Looks at the condition every 20 ms for up to a minute.
bool Within(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The runner as a child process: arguments, standard input from a string, standard
// output and error into files.
class CliProcess {
public:
    CliProcess(const fs::path& dir, const std::vector<std::string>& args, const std::string& input = "",
               RunnerClock clock = RunnerClock::Shortened, const std::string& program = CliProgram())
        : dir_(dir) {
        std::ofstream(dir_ / "stdin", std::ios::binary) << input;
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = RunnerEnvironment(clock);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, (dir_ / "stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CliProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit code, -1 when it did not start or did not exit by itself.
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        const bool waited = waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Signal(int signal) const {
        if (pid_ > 0) kill(pid_, signal);
    }
    // Waits up to a minute for the text on standard output.
    bool Printed(const std::string& text) const {
        return Within([&] { return Out().find(text) != std::string::npos; });
    }
    std::string Out() const { return support::ReadWholeFile(dir_ / "stdout"); }
    std::string Err() const { return support::ReadWholeFile(dir_ / "stderr"); }

private:
    fs::path dir_;
    pid_t pid_ = -1;
};

// The events of --json: every line one object.
std::vector<json> Events(const std::string& out) {
    std::vector<json> events;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        json event = json::parse(line, nullptr, false);
        EXPECT_TRUE(event.is_object()) << "not a JSON object: " << line;
        if (event.is_object()) events.push_back(std::move(event));
    }
    return events;
}

std::vector<json> OfType(const std::vector<json>& events, const std::string& type) {
    std::vector<json> found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [&type](const json& e) { return e.value("type", "") == type; });
    return found;
}

// The frame every stream has: the version object first, the result last with the exit code.
void ExpectFramed(const std::vector<json>& events, int exitCode, const std::string& outcome) {
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().value("type", ""), "version");
    EXPECT_EQ(events.front().value("ui", ""), "1.3");
    EXPECT_EQ(events.front().value("program", ""), "vxsyswiz-cli");
    EXPECT_FALSE(events.front().value("version", "").empty());
    EXPECT_EQ(events.back().value("type", ""), "result");
    EXPECT_EQ(events.back().value("exit_code", -1), exitCode);
    EXPECT_EQ(events.back().value("outcome", ""), outcome);
    EXPECT_EQ(OfType(events, "version").size(), 1u);
    EXPECT_EQ(OfType(events, "result").size(), 1u);
}

// The commands that only read: the probe's state query and the runner's own reading.
bool IsReading(const std::string& line) {
    static const std::set<std::string> reading = {"show sys", "show status device", "show pppoe hub", "AT~I98",
                                                  "AT~I99",   "",                   "show wan 22",    "show atm 1"};
    return reading.count(line) > 0;
}

// The transcript's entries after the first skip ones ("login ID", "login ID refused",
// command lines, events).
std::vector<std::string> EntriesAfter(const support::SimulatedBase& base, size_t skip) {
    std::vector<std::string> all = base.ReadTranscript().Events();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end()};
}

std::string Joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& e : entries) text += e + "\n";
    return text;
}

// A port nothing listens on now (the kernel's next free one).
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program directory: the installation's service account and one provider.
        std::string id, password;
        ASSERT_TRUE(devlibs::Scramble("svc", &id));
        ASSERT_TRUE(devlibs::Scramble("svcpw", &password));
        std::ofstream(dir_.Path() / "VARNOX.INI")
            << "[VARNOX]\r\nServiceId=" << id << "\r\nServicePassword=" << password << "\r\n"
            << "[eAccess PPPoE]\r\nSysMode=pppoe\r\nCapsule=LLC\r\nUpVCI=32\r\nUpVPI=0\r\n";
        setenv("VARNOX_CONFIG_DIR", (dir_.Path() / "config").c_str(), 1);
        setenv("VARNOX_BASE_ADDRESS", "127.0.0.1", 1);
    }
    void TearDown() override {
        for (const char* name : {"VARNOX_CONFIG_DIR", "VARNOX_BASE_ADDRESS", "VARNOX_BASE_PORT"}) unsetenv(name);
    }
    bool StartBase(std::vector<std::string> options) {
        options.insert(options.begin(), {"--service-account", "svc:svcpw", "--restart-seconds", "1"});
        if (!base_.Start(options)) return false;
        setenv("VARNOX_BASE_PORT", std::to_string(base_.Port()).c_str(), 1);
        return true;
    }
    fs::path Answers(const std::string& body) {
        std::ofstream(dir_.Path() / "site.ini") << "[Answers]\n" << body;
        return dir_.Path() / "site.ini";
    }
    std::vector<std::string> Args(std::vector<std::string> args) {
        args.insert(args.end(), {"--program-dir", dir_.Path().string()});
        return args;
    }

    support::TempDir dir_{"varnox-cli"};
    support::SimulatedBase base_{dir_.Path() / "base"};
};

// A registration with the site's answers in a file and the passwords from standard input,
// which also override the file's device name: the events in order, and no password. The
// runner's one registration with the real waits (the other cases shorten them).
TEST_F(CliTest, JsonEventsOfARegistrationWithAnswersFromAFileAndStandardInput) {
    ASSERT_TRUE(StartBase({"--modem", "internal"}));
    const fs::path site = Answers("DeviceName=Office-1\nLine=adsl\nInternalModem=yes\nProvider=eAccess PPPoE\n");
    CliProcess cli(dir_.Path(), Args({"--json", "--answers", site.string(), "--answers", "-"}),
                   "[Answers]\nPassword=Pipe9Secret\nDeviceName=Office-2\n", RunnerClock::RunWaits);
    ASSERT_EQ(cli.Wait(), 0) << cli.Out() << cli.Err();

    const std::vector<json> events = Events(cli.Out());
    ExpectFramed(events, 0, "registered");
    const std::set<std::string> known = {"version", "target", "page", "progress", "message", "base", "result"};
    for (const json& e : events) EXPECT_TRUE(known.count(e.value("type", ""))) << e.dump();
    // The base worked on is named before anything else happens.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1].value("type", ""), "target") << events[1].dump();
    EXPECT_EQ(events[1].value("address", ""), "127.0.0.1");
    EXPECT_EQ(events[1].value("port", ""), std::to_string(base_.Port()));
    EXPECT_EQ(events[1].value("source", ""), "environment");
    EXPECT_EQ(OfType(events, "target").size(), 1u);

    const std::vector<json> pages = OfType(events, "page");
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front().value("step", ""), "start");
    EXPECT_EQ(pages.back().value("step", ""), "end");
    EXPECT_EQ(pages.back().value("headline", ""), "設定が終了しました");
    const std::vector<json> progress = OfType(events, "progress");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().value("text", ""), "VARNOXに接続");
    const std::vector<json> bases = OfType(events, "base");
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0].value("admin_password_set", true), false);
    EXPECT_EQ(bases[0].value("modem", ""), "internal");

    const std::string saved = base_.StateText();
    EXPECT_NE(saved.find("admin_password=Pipe9Secret\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("name=Office-2\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("atm1_name=eAccess PPPoE\n"), std::string::npos) << saved;
    for (const std::string& printed : {cli.Out(), cli.Err()}) {
        EXPECT_EQ(printed.find("Pipe9Secret"), std::string::npos);
        EXPECT_EQ(printed.find("svcpw"), std::string::npos);
    }
}

// A run the base stops: the stream still ends with the result, which names the step and
// the reason; the refused password is not in it. (The administrator password is asked
// for when the registration logs in.)
TEST_F(CliTest, JsonEventsOfAFailureEndWithTheStepAndReason) {
    ASSERT_TRUE(StartBase({"--admin-password", "Right1"}));
    CliProcess cli(dir_.Path(), Args({"--json", "--answers", "-"}), "[Answers]\nAdminPassword=Wrong7Guess\nLine=lan\n");
    ASSERT_EQ(cli.Wait(), 3) << cli.Out() << cli.Err();
    const std::vector<json> events = Events(cli.Out());
    ExpectFramed(events, 3, "stopped");
    EXPECT_EQ(events.back().value("step", ""), "registration");
    EXPECT_NE(events.back().value("reason", "").find("refused the administrator password"), std::string::npos)
        << events.back().dump();
    EXPECT_NE(cli.Err().find("refused the administrator password"), std::string::npos) << cli.Err();
    EXPECT_EQ(OfType(events, "base").at(0).value("admin_password_set", false), true);
    EXPECT_EQ(cli.Out().find("Wrong7Guess"), std::string::npos);
    EXPECT_EQ(cli.Err().find("Wrong7Guess"), std::string::npos);
}

// The inspection reads what the probe reads and sends nothing that changes the base.
TEST_F(CliTest, InspectionReportsTheBaseAndChangesNothing) {
    ASSERT_TRUE(StartBase({"--admin-password", "Right1", "--modem", "internal", "--name", "Shop-7", "--mode",
                           "router", "--line-state", "No DSL"}));
    const std::string before = base_.StateText();
    CliProcess inJson(dir_.Path(), Args({"--inspect", "--json"}));
    ASSERT_EQ(inJson.Wait(), 0) << inJson.Out() << inJson.Err();
    const std::vector<json> events = Events(inJson.Out());
    ExpectFramed(events, 0, "inspected");
    const std::vector<json> bases = OfType(events, "base");
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0].value("device_name", ""), "Shop-7");
    EXPECT_EQ(bases[0].value("modem", ""), "internal");
    EXPECT_EQ(bases[0].value("modem_id", ""), "VXR27PL ADSL MODEM Ver1.20");
    EXPECT_EQ(bases[0].value("line_state", ""), "no-dsl");
    EXPECT_EQ(bases[0].value("admin_password_set", false), true);
    EXPECT_TRUE(bases[0].contains("mode") && bases[0].contains("modem_mode")) << bases[0].dump();

    const std::vector<std::string> lines = base_.ReadTranscript().Values(support::TranscriptRecord::Kind::Line);
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_TRUE(IsReading(line)) << "a changing command: " << line;
    EXPECT_EQ(base_.StateText(), before);

    CliProcess text(dir_.Path(), Args({"--inspect"}));
    ASSERT_EQ(text.Wait(), 0) << text.Out() << text.Err();
    EXPECT_NE(text.Out().find("-- base: 127.0.0.1, port " + std::to_string(base_.Port()) + " (named by the environment)\n"),
              std::string::npos)
        << text.Out();
    EXPECT_NE(text.Out().find("device name: Shop-7\n"), std::string::npos) << text.Out();
    EXPECT_NE(text.Out().find("administrator password: set\n"), std::string::npos) << text.Out();
}

// What cannot be read or run ends with its exit code and reason, in JSON as well.
TEST_F(CliTest, UnreachableBaseAndBadCommandLinesEndWithTheirCodes) {
    setenv("VARNOX_BASE_PORT", std::to_string(FreePort()).c_str(), 1);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string outcome, reason;
    };
    const Case cases[] = {
        {{"--inspect", "--json"}, 3, "stopped", "接続できませんでした"},
        {{"--json", "--wait-for-base", "soon", "--inspect"}, 2, "refused", "--wait-for-base needs a number"},
        {{"--json", "--inspect", "--frobnicate"}, 2, "refused", "unknown argument --frobnicate"},
        {{"--json"}, 2, "refused", "--answers is needed"},
        {{"--json", "--if-changed"}, 2, "refused", "--if-changed needs --answers"},
        {{"--json", "--plan", "--inspect"}, 2, "refused", "exclude each other"},
        {{"--json", "--answers", (dir_.Path() / "missing.ini").string()}, 2, "refused", "does not exist"},
        // A mistyped answer is refused before the base is tried (which would end with 3).
        {{"--json", "--answers", Answers("Line=adsl\nProvder=eAccess PPPoE\n").string()}, 2, "refused",
         "site.ini, line 3: unknown key Provder"},
    };
    for (const Case& c : cases) {
        CliProcess cli(dir_.Path(), Args(c.args));
        EXPECT_EQ(cli.Wait(), c.code) << c.reason << "\n" << cli.Out() << cli.Err();
        const std::vector<json> events = Events(cli.Out());
        ExpectFramed(events, c.code, c.outcome);
        if (events.empty()) continue;
        EXPECT_NE(events.back().value("reason", "").find(c.reason), std::string::npos) << events.back().dump();
        EXPECT_NE(cli.Err().find(c.reason), std::string::npos) << cli.Err();
    }
}

// Answers that name another base than the environment's are refused before anything is
// sent, both named; the same base named in both is taken, and answers alone name it.
TEST_F(CliTest, AnswersAndEnvironmentNamingDifferentBasesAreRefused) {
    ASSERT_TRUE(StartBase({}));
    const std::string port = std::to_string(base_.Port());
    const std::string other = std::to_string(FreePort());
    CliProcess refused(dir_.Path(), Args({"--json", "--inspect", "--answers", "-"}),
                       "[Answers]\nAddress=127.0.0.1\nPort=" + other + "\n");
    EXPECT_EQ(refused.Wait(), 2) << refused.Out() << refused.Err();
    std::vector<json> events = Events(refused.Out());
    ExpectFramed(events, 2, "refused");
    EXPECT_TRUE(OfType(events, "target").empty());
    if (!events.empty()) {
        const std::string reason = events.back().value("reason", "");
        EXPECT_NE(reason.find("VARNOX_BASE_PORT=" + port), std::string::npos) << reason;
        EXPECT_NE(reason.find("Port=" + other), std::string::npos) << reason;
    }
    EXPECT_TRUE(base_.ReadTranscript().Values(support::TranscriptRecord::Kind::Line).empty());

    CliProcess same(dir_.Path(), Args({"--json", "--inspect", "--answers", "-"}),
                    "[Answers]\nAddress=127.0.0.1\nPort=" + port + "\n");
    EXPECT_EQ(same.Wait(), 0) << same.Out() << same.Err();
    events = Events(same.Out());
    ASSERT_EQ(OfType(events, "target").size(), 1u);
    EXPECT_EQ(OfType(events, "target")[0].value("source", ""), "environment");

    unsetenv("VARNOX_BASE_ADDRESS");
    unsetenv("VARNOX_BASE_PORT");
    CliProcess answers(dir_.Path(), Args({"--json", "--inspect", "--answers", "-"}),
                       "[Answers]\nAddress=127.0.0.1\nPort=" + port + "\n");
    EXPECT_EQ(answers.Wait(), 0) << answers.Out() << answers.Err();
    events = Events(answers.Out());
    ASSERT_EQ(OfType(events, "target").size(), 1u);
    EXPECT_EQ(OfType(events, "target")[0].value("source", ""), "answers");
    EXPECT_EQ(OfType(events, "target")[0].value("address", ""), "127.0.0.1");
    EXPECT_EQ(OfType(events, "target")[0].value("port", ""), port);
}

// What the installation lacks is named, not blamed on the base: an empty service account
// (as the packages ship VARNOX.INI) or a program directory that is not there is refused
// before any login, where an unreachable base would have ended with 3.
TEST_F(CliTest, AnIncompleteInstallationIsRefusedBeforeTheBaseIsTried) {
    setenv("VARNOX_BASE_PORT", std::to_string(FreePort()).c_str(), 1);
    std::ofstream(dir_.Path() / "VARNOX.INI") << "[VARNOX]\r\nServiceId=\r\nServicePassword=\r\n";
    CliProcess empty(dir_.Path(), Args({"--inspect", "--json"}));
    EXPECT_EQ(empty.Wait(), 2) << empty.Out() << empty.Err();
    std::vector<json> events = Events(empty.Out());
    ExpectFramed(events, 2, "refused");
    if (!events.empty()) {
        EXPECT_NE(events.back().value("reason", "").find("VARNOX.INI"), std::string::npos) << events.back().dump();
    }

    CliProcess nowhere(dir_.Path(), {"--inspect", "--json", "--program-dir", (dir_.Path() / "nowhere").string()});
    EXPECT_EQ(nowhere.Wait(), 2) << nowhere.Out() << nowhere.Err();
    events = Events(nowhere.Out());
    ExpectFramed(events, 2, "refused");
    EXPECT_NE(nowhere.Err().find("no such directory"), std::string::npos) << nowhere.Err();
}

// The runner unpacked into a folder named in Japanese (UTF-8 here), or given one with
// --program-dir: the profile file, the two libraries with the device library's
// QLNSYS.INI, and the report logs of /debug are all found or written in that folder. The
// base's port is only in that QLNSYS.INI (the address stays in the environment: a library
// that missed the file would try port 23 of 127.0.0.1).
TEST_F(CliTest, AProgramDirectoryNamedInJapanese) {
    ASSERT_TRUE(StartBase({}));
    unsetenv("VARNOX_BASE_PORT");
    const fs::path folder = dir_.Path() / fs::path(u8"ツール") / fs::path(u8"設定ウィザード");
    fs::create_directories(folder);
    fs::copy_file(dir_.Path() / "VARNOX.INI", folder / "VARNOX.INI");
    const fs::path bin = fs::path(CliProgram()).parent_path();
    for (const char* file : {"vxsyswiz-cli", "libqlnsys.so", "libvxstat.so"}) fs::copy_file(bin / file, folder / file);
    std::ofstream(folder / "QLNSYS.INI") << "[Base]\r\nAddress=127.0.0.1\r\nPort=" << base_.Port() << "\r\n";
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"the runner in the folder", (folder / "vxsyswiz-cli").string(), {"--inspect", "/debug"}},
        {"--program-dir", CliProgram(), {"--inspect", "/debug", "--program-dir", folder.string()}},
    };
    // The debug logs are named after the base the environment names (its address).
    for (const Case& c : cases) {
        fs::remove(folder / "VxSysWiz-127.0.0.1.log");
        fs::remove(folder / "QLNSYS-127.0.0.1.LOG");
        CliProcess cli(dir_.Path(), c.args, "", RunnerClock::Shortened, c.program);
        EXPECT_EQ(cli.Wait(), 0) << c.what << "\n" << cli.Out() << cli.Err();
        EXPECT_NE(cli.Out().find("administrator password: not set\n"), std::string::npos) << c.what << "\n" << cli.Out();
        EXPECT_NE(support::ReadWholeFile(folder / "VxSysWiz-127.0.0.1.log").find("-------- Report Log Start"),
                  std::string::npos)
            << c.what;
        EXPECT_TRUE(fs::exists(folder / "QLNSYS-127.0.0.1.LOG")) << c.what;
    }
    const std::vector<std::string> logins = base_.ReadTranscript().Values(support::TranscriptRecord::Kind::Login);
    // The probe's two logins, then the runner's own reading of the WAN and ATM entries.
    EXPECT_EQ(logins, (std::vector<std::string>{"svc", "Admin", "svc", "svc", "Admin", "svc"}));
}

// A bench starts the runner, then plugs in the base: the runner waits for it. With no
// base at all the wait ends when its time is up (in real time: the limit is what this
// checks).
TEST_F(CliTest, WaitForBaseTakesABaseThatComesUpLater) {
    const int port = FreePort();
    setenv("VARNOX_BASE_PORT", std::to_string(port).c_str(), 1);
    // Shortened, the runner tries every 100 ms, for up to a minute.
    CliProcess late(dir_.Path(), Args({"--inspect", "--json", "--wait-for-base", "600"}));
    ASSERT_TRUE(late.Printed("\"target\"")) << late.Out() << late.Err();
    // A few of its tries find nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(base_.Start({"--service-account", "svc:svcpw", "--listen", "127.0.0.1:" + std::to_string(port)}));
    ASSERT_EQ(late.Wait(), 0) << late.Out() << late.Err();
    ExpectFramed(Events(late.Out()), 0, "inspected");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    base_.Stop();

    const auto waiting = std::chrono::steady_clock::now();
    CliProcess none(dir_.Path(), Args({"--inspect", "--json", "--wait-for-base", "2"}), "", RunnerClock::Real);
    ASSERT_EQ(none.Wait(), 3) << none.Out() << none.Err();
    const auto waited = std::chrono::steady_clock::now() - waiting;
    EXPECT_GE(waited, std::chrono::seconds(2));
    EXPECT_LT(waited, std::chrono::seconds(10));
    const std::vector<json> events = Events(none.Out());
    ExpectFramed(events, 3, "stopped");
    EXPECT_EQ(events.back().value("step", ""), "wait-for-base");
    EXPECT_NE(events.back().value("reason", "").find("did not answer at 127.0.0.1 within 2 seconds"),
              std::string::npos)
        << events.back().dump();
}

// Every way a run is stopped or refused ends with its stable code, in the JSON result and
// as the last line of the text on standard error; a page's refusal names the answers key.
// An unreachable base and a wrong service account show the same message but not the
// same code.
TEST_F(CliTest, EveryStoppedOrRefusedRunEndsWithItsCode) {
    const std::string noAccount = "[VARNOX]\r\nServiceId=\r\nServicePassword=\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> base;  // simulator options; empty: no base (a closed port)
        std::string answers;            // on standard input; empty: --inspect
        int exitCode;
        std::string outcome, code, key, reasonHas;
        std::string profile;            // VARNOX.INI instead of the fixture's
    };
    const std::string registration = "[Answers]\nPassword=Good9Word\nDeviceName=Office-1\nLine=lan\n";
    const Case cases[] = {
        {"closed port", {}, "", 3, "stopped", "base-unreachable", "", "接続できませんでした"},
        {"another service account", {"--service-account", "other:otherpw"}, "", 3, "stopped",
         "service-login-refused", "", "接続できませんでした"},
        {"no service account", {"--service-account", "svc:svcpw"}, "", 2, "refused", "service-account-missing", "",
         "dpkg-reconfigure", noAccount},
        {"refused administrator password", {"--service-account", "svc:svcpw", "--admin-password", "Right1"},
         "[Answers]\nAdminPassword=Wrong7Guess\nLine=lan\n", 3, "stopped", "admin-password-refused", "AdminPassword",
         "refused the administrator password"},
        {"administrator password not given", {"--service-account", "svc:svcpw", "--admin-password", "Right1"},
         "[Answers]\nLine=lan\n", 3, "stopped", "admin-password-missing", "AdminPassword", "give it as AdminPassword"},
        {"command the base refuses", {"--service-account", "svc:svcpw", "--fault", "sys name=error"}, registration, 3,
         "stopped", "command-refused", "", "装置名登録"},
        {"bad device name", {"--service-account", "svc:svcpw"},
         "[Answers]\nPassword=Good9Word\nDeviceName=Bad Name!\nLine=lan\n", 3, "stopped", "answer-refused",
         "DeviceName", "DeviceName"},
        {"no new administrator password", {"--service-account", "svc:svcpw"}, "[Answers]\nLine=lan\n", 3, "stopped",
         "answer-missing", "Password", "give a new one as Password"},
        {"bad VCI", {"--service-account", "svc:svcpw", "--modem", "internal"},
         "[Answers]\nPassword=Good9Word\nLine=adsl\nInternalModem=yes\nProvider=eAccess PPPoE\nVCI=99999\n", 3,
         "stopped", "answer-refused", "VCI", "VCI"},
        {"malformed answers", {"--service-account", "svc:svcpw"}, "[Answers]\nLine=sometimes\n", 2, "refused",
         "answers-invalid", "", "Line must be"},
        {"two bases named", {"--service-account", "svc:svcpw"}, "[Answers]\nAddress=127.0.0.1\nPort=1\n", 2,
         "refused", "target-conflict", "", "Port=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir{"varnox-cli-code"};
        const fs::path programDir = dir.Path() / "program";
        fs::create_directories(programDir);
        fs::copy_file(dir_.Path() / "VARNOX.INI", programDir / "VARNOX.INI");  // unless the case has its own
        if (!c.profile.empty()) std::ofstream(programDir / "VARNOX.INI", std::ios::trunc) << c.profile;
        std::vector<std::string> args{"--program-dir", programDir.string()};
        if (c.answers.empty())
            args.push_back("--inspect");
        else
            args.insert(args.end(), {"--answers", "-"});
        for (const bool inJson : {true, false}) {
            // A fresh base each time: a stopped registration may have changed it.
            support::SimulatedBase base{dir.Path() / (inJson ? "base-json" : "base-text")};
            if (c.base.empty()) {
                setenv("VARNOX_BASE_PORT", std::to_string(FreePort()).c_str(), 1);
            } else {
                std::vector<std::string> options = c.base;
                options.insert(options.end(), {"--restart-seconds", "1"});
                ASSERT_TRUE(base.Start(options));
                setenv("VARNOX_BASE_PORT", std::to_string(base.Port()).c_str(), 1);
            }
            std::vector<std::string> all = args;
            if (inJson) all.push_back("--json");
            CliProcess cli(dir.Path(), all, c.answers);
            EXPECT_EQ(cli.Wait(), c.exitCode) << cli.Out() << cli.Err();
            const std::string err = cli.Err();
            // The text's last line: the code (and key), after the reason.
            std::string last = err.substr(0, err.empty() ? 0 : err.size() - 1);
            last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
            EXPECT_EQ(last, "vxsyswiz-cli: code: " + c.code + (c.key.empty() ? "" : ", key: " + c.key)) << err;
            EXPECT_NE(err.find(c.reasonHas), std::string::npos) << err;
            if (!inJson) continue;
            const std::vector<json> events = Events(cli.Out());
            ExpectFramed(events, c.exitCode, c.outcome);
            if (events.empty()) continue;
            const json& result = events.back();
            EXPECT_EQ(result.value("code", ""), c.code) << result.dump();
            EXPECT_EQ(result.value("key", ""), c.key) << result.dump();
            EXPECT_NE(result.value("reason", "").find(c.reasonHas), std::string::npos) << result.dump();
        }
    }
}

// The desired state, kept: a plan of a fresh ADSL base lists what the answers would
// change and sends nothing that changes it; --if-changed registers; then a plan and a
// second --if-changed find nothing to do and send only reads (no setting, no save sys,
// no restart). The base event holds what the pages set, read back.
TEST_F(CliTest, PlanAndIfChangedKeepABaseAtItsAnswers) {
    ASSERT_TRUE(StartBase({"--modem", "internal"}));
    const fs::path site = Answers("DeviceName=Office-1\nLine=adsl\nInternalModem=yes\nProvider=eAccess PPPoE\nVCI=33\n");
    const std::string passwords = "[Answers]\nPassword=Pipe9Secret\n";
    const std::vector<std::string> answers = {"--json", "--answers", site.string(), "--answers", "-"};
    const auto run = [&](const char* mode) {
        std::vector<std::string> args = answers;
        args.insert(args.begin(), mode);
        return Args(args);
    };

    CliProcess plan(dir_.Path(), run("--plan"), passwords);
    ASSERT_EQ(plan.Wait(), 0) << plan.Out() << plan.Err();
    std::vector<json> events = Events(plan.Out());
    ExpectFramed(events, 0, "changes");
    const std::vector<json> changes = OfType(events, "change");
    EXPECT_EQ(events.back().value("changes", -1), static_cast<int>(changes.size()));
    std::map<std::string, json> bySetting;
    for (const json& c : changes) bySetting[c.value("setting", "")] = c;
    for (const char* setting : {"admin_password", "device_name", "mode", "wan_mode", "modem_use", "pppoe_hub",
                                "pppoe_change", "atm_name", "vci", "modem_mode"})
        EXPECT_TRUE(bySetting.count(setting)) << setting << "\n" << plan.Out();
    EXPECT_FALSE(bySetting.count("encapsulation")) << plan.Out();  // llc already
    EXPECT_FALSE(bySetting.count("vpi")) << plan.Out();            // 0 already
    EXPECT_EQ(bySetting["admin_password"], json::parse(R"j({"type":"change","setting":"admin_password","key":"Password","to":"(set)"})j"));
    EXPECT_EQ(bySetting["device_name"],
              json::parse(R"j({"type":"change","setting":"device_name","key":"DeviceName","from":"VARNOX","to":"Office-1"})j"));
    EXPECT_EQ(bySetting["vci"], json::parse(R"j({"type":"change","setting":"vci","key":"VCI","from":32,"to":33})j"));
    EXPECT_EQ(bySetting["wan_mode"].value("from", ""), "lan");
    EXPECT_EQ(bySetting["wan_mode"].value("to", ""), "pppoe");
    EXPECT_EQ(plan.Out().find("Pipe9Secret"), std::string::npos);
    for (const std::string& entry : EntriesAfter(base_, 0)) {
        EXPECT_TRUE(entry.rfind("login ", 0) == 0 || IsReading(entry)) << "the plan sent " << entry;
    }

    CliProcess apply(dir_.Path(), run("--if-changed"), passwords);
    ASSERT_EQ(apply.Wait(), 0) << apply.Out() << apply.Err();
    events = Events(apply.Out());
    ExpectFramed(events, 0, "registered");
    EXPECT_EQ(OfType(events, "change").size(), changes.size());

    const size_t applied = base_.ReadTranscript().Events().size();
    CliProcess again(dir_.Path(), run("--plan"), passwords);
    ASSERT_EQ(again.Wait(), 0) << again.Out() << again.Err();
    events = Events(again.Out());
    ExpectFramed(events, 0, "unchanged");
    EXPECT_TRUE(OfType(events, "change").empty()) << again.Out();
    const json base = OfType(events, "base").at(0);
    EXPECT_EQ(base.value("mode", ""), "pppoe");
    EXPECT_EQ(base.value("wan_mode", ""), "pppoe");
    EXPECT_EQ(base.value("modem_use", ""), "include");
    EXPECT_EQ(base.value("modem_mode", ""), "pppoe");
    EXPECT_EQ(base.value("pppoe_hub", ""), "adsl");
    EXPECT_EQ(base.value("pppoe_change", ""), "adsl");
    EXPECT_EQ(base["atm"], json::parse(R"j({"name":"eAccess PPPoE","encapsulation":"llc","vci":33,"vpi":0})j"));

    CliProcess twice(dir_.Path(), run("--if-changed"), passwords);
    ASSERT_EQ(twice.Wait(), 0) << twice.Out() << twice.Err();
    ExpectFramed(Events(twice.Out()), 0, "unchanged");
    const std::vector<std::string> after = EntriesAfter(base_, applied);
    for (const std::string& entry : after) {
        EXPECT_TRUE(entry.rfind("login ", 0) == 0 || IsReading(entry)) << "sent " << entry << "\n" << Joined(after);
        EXPECT_EQ(entry.find("refused"), std::string::npos) << Joined(after);
    }
}

// A base with an administrator password: the pages change neither it nor the device
// name, so a requested one the base does not already hold is refused before anything is
// sent (a plain registration included); one it holds is no change. Knowing the
// password, the check logs no refused login. A base without a modem has no ATM entry.
TEST_F(CliTest, PasswordAndNameOnABaseWithAnAdministratorPassword) {
    struct Case {
        const char* name;
        const char* mode;  // --plan, --inspect, or nullptr for a registration
        std::string answers;
        int exitCode;
        std::string outcome, key;
        // A refused "Admin" login may show in the base's log: a wrong password, or a plain
        // registration, whose probe tries the factory login first as the wizard's does.
        bool refusedLogin;
    };
    const Case cases[] = {
        {"plan, the base's password", "--plan", "Password=Right1\nLine=lan\nMode=router\n", 0, "", "", false},
        {"plan, another password", "--plan", "Password=Other2\nLine=lan\n", 2, "refused", "Password", true},
        {"plan, another name", "--plan", "AdminPassword=Right1\nDeviceName=Shop-8\nLine=lan\n", 2, "refused",
         "DeviceName", false},
        {"plan, the base's name", "--plan", "AdminPassword=Right1\nDeviceName=Shop-7\nLine=lan\n", 0, "", "", false},
        {"registration, another password", nullptr, "AdminPassword=Right1\nPassword=Other2\nLine=lan\n", 2, "refused",
         "Password", true},
        {"registration, the base's password", nullptr, "AdminPassword=Right1\nPassword=Right1\nLine=lan\n", 0,
         "registered", "", true},
        {"inspection", "--inspect", "AdminPassword=Right1\n", 0, "inspected", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::SimulatedBase base{dir_.Path() / (std::string("base-") + std::to_string(&c - cases))};
        ASSERT_TRUE(base.Start({"--service-account", "svc:svcpw", "--restart-seconds", "1", "--admin-password",
                                "Right1", "--modem", "none", "--name", "Shop-7"}));
        setenv("VARNOX_BASE_PORT", std::to_string(base.Port()).c_str(), 1);
        std::vector<std::string> args{"--json", "--answers", "-"};
        if (c.mode) args.insert(args.begin(), c.mode);
        CliProcess cli(dir_.Path(), Args(args), "[Answers]\n" + c.answers);
        EXPECT_EQ(cli.Wait(), c.exitCode) << cli.Out() << cli.Err();
        const std::vector<json> events = Events(cli.Out());
        if (events.empty()) continue;
        const json& result = events.back();
        if (!c.outcome.empty()) {
            EXPECT_EQ(result.value("outcome", ""), c.outcome) << result.dump();
        }
        if (c.exitCode == 2) {
            EXPECT_EQ(result.value("code", ""), "cannot-change") << result.dump();
            EXPECT_EQ(result.value("key", ""), c.key) << result.dump();
            const std::vector<json> changes = OfType(events, "change");
            EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [&c](const json& e) {
                return e.value("key", "") == c.key && e.contains("cannot");
            })) << cli.Out();
        }
        for (const json& change : OfType(events, "change"))
            EXPECT_NE(change.value("setting", ""), c.exitCode == 0 ? "admin_password" : "") << change.dump();
        const std::vector<std::string> entries = base.ReadTranscript().Events();
        if (c.exitCode == 2 || c.mode) {
            for (const std::string& entry : entries)
                EXPECT_TRUE(entry.rfind("login ", 0) == 0 || IsReading(entry)) << "sent " << entry;
        }
        if (!c.refusedLogin) {
            EXPECT_EQ(std::count(entries.begin(), entries.end(), "login Admin refused"), 0) << Joined(entries);
        }
        const json probed = OfType(events, "base").at(0);
        EXPECT_EQ(probed.value("admin_password_set", false), true);
        EXPECT_EQ(probed.value("modem_use", ""), "exclude");
        EXPECT_EQ(probed.value("pppoe_hub", ""), "ether");
        if (c.mode) {
            EXPECT_EQ(probed.value("wan_mode", ""), "lan") << probed.dump();
            EXPECT_TRUE(probed.contains("atm") && probed["atm"].is_null()) << probed.dump();
        }
    }
}

// Administrators register many bases at once from one machine, all as one user: runners
// for different bases go side by side, each with a debug log of its own; a second runner
// for a base that one is already working on is refused, naming the base.
TEST_F(CliTest, RunnersForDifferentBasesGoSideBySideAndOneBaseTakesOneRunner) {
    constexpr int Count = 4;
    std::vector<std::unique_ptr<support::SimulatedBase>> bases;
    std::vector<std::unique_ptr<CliProcess>> runners;
    for (int i = 0; i < Count; ++i) {
        const fs::path dir = dir_.Path() / ("run-" + std::to_string(i));
        fs::create_directories(dir);
        bases.push_back(std::make_unique<support::SimulatedBase>(dir / "base"));
        ASSERT_TRUE(bases.back()->Start({"--service-account", "svc:svcpw", "--restart-seconds", "1"}));
        setenv("VARNOX_BASE_PORT", std::to_string(bases.back()->Port()).c_str(), 1);
        runners.push_back(std::make_unique<CliProcess>(
            dir, Args({"--json", "--answers", "-", "/debug"}),
            "[Answers]\nPassword=Good9Word\nDeviceName=Office-" + std::to_string(i) + "\nLine=lan\n"));
    }
    for (int i = 0; i < Count; ++i) {
        SCOPED_TRACE("base " + std::to_string(i));
        EXPECT_EQ(runners[i]->Wait(), 0) << runners[i]->Out() << runners[i]->Err();
        EXPECT_NE(bases[i]->StateText().find("name=Office-" + std::to_string(i) + "\n"), std::string::npos);
        const std::string tag = "127.0.0.1-" + std::to_string(bases[i]->Port());
        const std::string log = support::ReadWholeFile(dir_.Path() / ("VxSysWiz-" + tag + ".log"));
        // One run's entries only: one start line, this base's name and no other's.
        EXPECT_EQ(log.find("Report Log Start"), log.rfind("Report Log Start")) << log;
        EXPECT_NE(log.find("Report Log Start"), std::string::npos);
        for (int other = 0; other < Count; ++other)
            EXPECT_EQ(log.find("Office-" + std::to_string(other)) != std::string::npos, other == i) << other;
        const fs::path trace = support::BuildPath(VARNOX_BIN_DIR) / ("QLNSYS-" + tag + ".LOG");
        EXPECT_TRUE(fs::exists(trace));
        fs::remove(trace);
    }
    EXPECT_FALSE(fs::exists(dir_.Path() / "VxSysWiz.log"));

    // The first runner holds its base while it waits for it to come up.
    const int port = FreePort();
    setenv("VARNOX_BASE_PORT", std::to_string(port).c_str(), 1);
    const fs::path firstDir = dir_.Path() / "first", secondDir = dir_.Path() / "second";
    fs::create_directories(firstDir);
    fs::create_directories(secondDir);
    CliProcess first(firstDir, Args({"--inspect", "--json", "--wait-for-base", "600"}));
    ASSERT_TRUE(first.Printed("\"target\""));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CliProcess second(secondDir, Args({"--inspect", "--json"}));
    ASSERT_EQ(second.Wait(), 1) << second.Out() << second.Err();
    const std::vector<json> events = Events(second.Out());
    ExpectFramed(events, 1, "already-running");
    EXPECT_EQ(events.back().value("code", ""), "already-running");
    EXPECT_NE(events.back().value("reason", "").find("127.0.0.1 port " + std::to_string(port)), std::string::npos)
        << events.back().dump();
    first.Signal(SIGINT);
    EXPECT_EQ(first.Wait(), 130) << first.Out() << first.Err();
}

// A stop request (a signal) is taken as the desktop takes its close request: before the
// registration logs in the run stops with nothing sent; once logged in it goes on to the
// saving of the settings, then stops in the restart wait. Every way ends with a result
// (outcome stopped, code interrupted) and 128 + the signal; a second signal ends at once.
// The signal goes when the run is in its phase, however fast the shortened waits make it:
// once the base has received a command it holds the reply of (the runner waits on that
// command), or once the runner has said it waits for the restart.
struct StopCase {
    const char* name;
    std::vector<std::string> base;
    std::string receivedFirst;  // the start of a command line the base has received, or
    std::string printedFirst;   // a text on standard output
    int signal;
    bool twice;                 // a second signal right after the first
    bool saved;                 // the base holds the new password and name, saved
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
std::string StopCaseName(const ::testing::TestParamInfo<StopCase>& param) { return param.param.name; }

class CliStopTest : public CliTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CliStopTest, AStopRequestIsTakenAtTheNextSafePoint) {
    const StopCase& c = GetParam();
    support::TempDir dir{"varnox-cli-stop"};
    support::SimulatedBase base{dir.Path() / "base"};
    std::vector<std::string> options{"--service-account", "svc:svcpw"};
    options.insert(options.end(), c.base.begin(), c.base.end());
    ASSERT_TRUE(base.Start(options));
    setenv("VARNOX_BASE_PORT", std::to_string(base.Port()).c_str(), 1);
    CliProcess cli(dir.Path(), Args({"--json", "--answers", "-"}),
                   "[Answers]\nPassword=Good9Word\nDeviceName=Office-1\nLine=lan\n");
    if (c.receivedFirst.empty()) {
        ASSERT_TRUE(cli.Printed(c.printedFirst)) << cli.Out() << cli.Err();
    } else {
        ASSERT_TRUE(Within([&] {
            const auto lines = base.ReadTranscript().Values(support::TranscriptRecord::Kind::Line);
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.rfind(c.receivedFirst, 0) == 0; });
        })) << cli.Out() << cli.Err() << base.TranscriptText();
    }
    const auto signalled = std::chrono::steady_clock::now();
    cli.Signal(c.signal);
    if (c.twice) {
        // Apart: the kernel merges a second signal still pending with the first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cli.Signal(c.signal);
    }
    ASSERT_EQ(cli.Wait(), 128 + c.signal) << cli.Out() << cli.Err();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(30));

    const std::vector<std::string> lines = base.ReadTranscript().Values(support::TranscriptRecord::Kind::Line);
    const bool savedSent = std::find(lines.begin(), lines.end(), "save sys") != lines.end();
    EXPECT_EQ(savedSent, c.saved) << base.TranscriptText();
    EXPECT_EQ(base.StateText().find("name=Office-1\n") != std::string::npos, c.saved) << base.StateText();
    if (!c.saved && !c.twice) {
        for (const std::string& line : lines) EXPECT_EQ(line.rfind("sys ", 0), std::string::npos) << line;
    }
    const std::vector<json> events = Events(cli.Out());
    if (c.twice) {
        EXPECT_TRUE(OfType(events, "result").empty()) << cli.Out();
        return;
    }
    ExpectFramed(events, 128 + c.signal, "stopped");
    if (events.empty()) return;
    EXPECT_EQ(events.back().value("code", ""), "interrupted") << events.back().dump();
    EXPECT_EQ(events.back().value("reason", ""), "interrupted");
    const std::string step = events.back().value("step", "");
    EXPECT_EQ(step == "registration", c.saved) << events.back().dump();
    EXPECT_FALSE(step.empty());
    EXPECT_NE(cli.Err().find("code: interrupted"), std::string::npos) << cli.Err();
}

INSTANTIATE_TEST_SUITE_P(
    Signal, CliStopTest,
    ::testing::Values(StopCase{"WhileTheProbeWaitsForTheBasesReplies", {"--reply-delay-ms", "400"}, "show ", "", SIGTERM,
                               false, false},
                      StopCase{"DuringTheRegistrationsCommands", {"--fault", "sys name=delay:1500"}, "sys name", "",
                               SIGTERM, false, true},
                      StopCase{"DuringTheRestartWait", {"--restart-seconds", "60"}, "", "再起動待ち", SIGHUP, false, true},
                      StopCase{"TwiceDuringTheRegistrationsCommands", {"--fault", "sys name=delay:1500"}, "sys name", "",
                               SIGINT, true, false}),
    StopCaseName);

// A reader that has gone (a closed pipe, "| head -c0") neither kills the runner nor lets
// it go on unseen: the run stops before the base is changed, with its result on standard
// error, as text and as JSON.
TEST_F(CliTest, AClosedStandardOutputStopsTheRunCleanly) {
    ASSERT_TRUE(StartBase({}));
    for (const bool inJson : {true, false}) {
        SCOPED_TRACE(inJson ? "json" : "text");
        std::ofstream(dir_.Path() / "stdin") << "[Answers]\nPassword=Good9Word\nDeviceName=Office-1\nLine=lan\n";
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        close(pipeEnds[0]);
        std::vector<std::string> all{CliProgram(), "--answers", "-", "--program-dir", dir_.Path().string()};
        if (inJson) all.push_back("--json");
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, (dir_.Path() / "stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, (dir_.Path() / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
        const std::string err = support::ReadWholeFile(dir_.Path() / "stderr");
        EXPECT_NE(err.find("vxsyswiz-cli: code: interrupted"), std::string::npos) << err;
    }
    EXPECT_EQ(base_.StateText().find("Office-1"), std::string::npos) << base_.StateText();
}

}  // namespace
