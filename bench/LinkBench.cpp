// How the wizard's command wait behaves against bases that take their time, say nothing,
// hang up or drip their answer: the CPU the wizard burns while it waits, how often it
// wakes, and how far its commands end beyond what the base itself takes (for the silent
// base: beyond the channel's time-out). The same commands sent by expect driving a telnet
// client give the comparison. The wizard processes its messages at the interval its
// host sets (--intervals compares others side by side). Last, the time from a Yes on the
// cancel question during a login the base never answers to the link letting go
// (yes-login). Linux only; numbers go to docs/benchmarks.md.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/Splash.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "link/BaseLink.h"
#include "link/LinkHost.h"
#include "state/WizardState.h"
#include "support/SimulatedBase.h"

namespace {

struct Settings {
    int commands = 10;
    int delayMs = 1000;
    int silentTimeoutMs = 3000;
    int dripMs = 1000;
    bool withoutWait = true;  // also the wizard with a library that lacks the waiting receive
    std::vector<int> intervalsMs = {BusyMessageIntervalMs};  // the wizard's message intervals
    std::string expectScript;
    std::string bases = "slow,silent,dropping,dripping,yes-login";
};

// One kind of base: how the simulator is told to behave, the command sent to it and
// what the base itself takes before the reply is complete.
struct BaseCase {
    std::string key;  // for --bases
    std::string name;
    std::vector<std::string> simulatorOptions;
    std::string command;
    int timeoutMs;
    int expectedResult;  // of SendShellCommand
    double baseMs;       // the base's own time per command
    bool reconnect;      // the base hangs up on every command
    std::string expectMode;  // reply, silent or drop (bench/telnet-client.exp)
};

std::vector<BaseCase> Cases(const Settings& s) {
    return {
        {"slow", "slow (every reply " + std::to_string(s.delayMs) + " ms late)",
         {"--reply-delay-ms", std::to_string(s.delayMs)}, "show sys", 15000, 0,
         static_cast<double>(s.delayMs), false, "reply"},
        {"silent", "silent (never answers; time-out " + std::to_string(s.silentTimeoutMs) + " ms)",
         {"--fault", "show sys=silent"}, "show sys", s.silentTimeoutMs, NoMatch,
         static_cast<double>(s.silentTimeoutMs), false, "silent"},
        {"dropping", "dropping (hangs up on the command)", {"--fault", "show sys=drop"}, "show sys", 15000,
         NoMatch, 0, true, "drop"},
        // The reply to "sys name" is the prompt alone: three bytes, the first at once.
        {"dripping", "dripping (one byte every " + std::to_string(s.dripMs) + " ms)",
         {"--fault", "sys name=drip:" + std::to_string(s.dripMs)}, "sys name VARNOX", 30000, 0,
         2.0 * s.dripMs, false, "reply"},
    };
}

struct Usage {
    double cpuMs;
    double wakeups;  // voluntary context switches: each sleep that ended
};

struct Sample {
    double wallMs;
    Usage used;
};

struct Summary {
    std::string base;
    std::string client;
    bool wizard;
    int timeoutMs;
    bool silent;
    int commands;
    double medianMs;
    double medianBeyondMs;  // beyond the pause (wizard) and the base's own time
    double mostBeyondMs;
    double cpuPercent;      // of one core, over the command waits
    double wakeupsPerSecond;
    double longestWithoutMessagesMs = -1;  // the wizard's windows; -1: not measured
};

Usage Used(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), static_cast<double>(usage.ru_nvcsw)};
}

Usage operator-(const Usage& a, const Usage& b) { return {a.cpuMs - b.cpuMs, a.wakeups - b.wakeups}; }

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool BindAndPoint(const support::SimulatedBase& base) {
    setenv("VARNOX_BASE_ADDRESS", "127.0.0.1", 1);
    setenv("VARNOX_BASE_PORT", std::to_string(base.Port()).c_str(), 1);
    if (!BindDeviceLibrary(1) || !BindStatusLibrary(1)) return false;
    char address[128] = {};
    // Only ever the simulator on loopback.
    if (LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_GetIPAddress, address, sizeof address) != 1 ||
        std::strcmp(address, "127.0.0.1") != 0)
        return false;
    ResetWizardState();
    return true;
}

// Stands for the application while a command waits: how long the windows would go at
// most without processing their messages (from the sending to the end of the command).
// Its interval is the wizard's unless the run compares others.
struct MessageGaps final : LinkHost {
    double last = 0;
    double longest = 0;
    int intervalMs = BusyMessageIntervalMs;
    int CommandWaitIntervalMs() const override { return intervalMs; }
    bool WhileCommandWaits() override {
        const double now = NowMs();
        longest = std::max(longest, now - last);
        last = now;
        return true;
    }
};
MessageGaps messageGaps;

bool TimeWizard(const Settings& s, const BaseCase& c, std::vector<Sample>& samples) {
    BaseLink link;
    bool connected = false;
    for (int i = 0; i <= s.commands; ++i) {
        if (!connected && link.Connect(DefaultAccount.Id, DefaultAccount.Password, false) != ConnectOk) return false;
        connected = !c.reconnect;
        double wall0 = NowMs();
        Usage used0 = Used(RUSAGE_SELF);
        const double longestBefore = messageGaps.longest;
        messageGaps.last = wall0 + CommandPauseMs;  // the pause before sending is the channel's own
        int result = link.Channel().SendShellCommand(c.command.c_str(), c.timeoutMs);
        double wall1 = NowMs();
        Usage used1 = Used(RUSAGE_SELF);
        messageGaps.longest = std::max(messageGaps.longest, wall1 - messageGaps.last);
        if (i == 0) messageGaps.longest = longestBefore;  // the warm-up does not count
        if (result != c.expectedResult) return false;
        if (i > 0) samples.push_back({wall1 - wall0, used1 - used0});  // the first warms up
    }
    link.Close();
    return true;
}

// Runs the expect client; its telnet children's CPU is counted once all are reaped.
// runMs: the whole run's wall time, start-up and logins included, as its CPU is.
bool TimeExpect(const Settings& s, const BaseCase& c, int port, std::vector<Sample>& samples,
                Usage& used, double& runMs) {
    const int timeoutS = (c.timeoutMs + 999) / 1000;
    std::string command = "expect -f '" + s.expectScript + "' " + std::to_string(port) + " " +
                          std::to_string(s.commands) + " " + c.expectMode + " '" + c.command +
                          "' " + std::to_string(timeoutS);
    Usage used0 = Used(RUSAGE_CHILDREN);
    const double wall0 = NowMs();
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return false;
    char line[128];
    while (std::fgets(line, sizeof line, out)) samples.push_back({std::atof(line), {}});
    bool ok = pclose(out) == 0;
    runMs = NowMs() - wall0;
    used = Used(RUSAGE_CHILDREN) - used0;
    return ok && static_cast<int>(samples.size()) == s.commands;
}

// ownMs: what the base itself takes per command; used: the CPU and wake-ups over
// usedWallMs of wall time.
Summary Summarise(const BaseCase& c, const std::string& client, const std::vector<Sample>& samples,
                  double ownMs, const Usage& used, double usedWallMs) {
    std::vector<double> wall, beyond;
    for (const Sample& sample : samples) {
        wall.push_back(sample.wallMs);
        beyond.push_back(sample.wallMs - ownMs);
    }
    const double most = beyond.empty() ? 0 : *std::max_element(beyond.begin(), beyond.end());
    return {c.name, client, client.rfind("wizard", 0) == 0, c.timeoutMs,
            c.expectMode == "silent", static_cast<int>(samples.size()), Median(wall),
            Median(beyond), most,
            usedWallMs > 0 ? 100.0 * used.cpuMs / usedWallMs : 0,
            usedWallMs > 0 ? 1000.0 * used.wakeups / usedWallMs : 0};
}

void PrintTable(const std::vector<Summary>& rows) {
    std::printf("| base | client | commands | median per command (ms) | median beyond the base's "
                "own time (ms) | most beyond (ms) | CPU while waiting (%% of one core) | "
                "wake-ups per second | longest without messages (ms) |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    for (const Summary& r : rows) {
        const std::string gap =
            r.longestWithoutMessagesMs < 0 ? "-" : std::to_string(static_cast<int>(r.longestWithoutMessagesMs + 0.5));
        std::printf("| %s | %s | %d | %.1f | %.2f | %.2f | %.3f | %.1f | %s |\n", r.base.c_str(),
                    r.client.c_str(), r.commands, r.medianMs, r.medianBeyondMs, r.mostBeyondMs,
                    r.cpuPercent, r.wakeupsPerSecond, gap.c_str());
    }
    std::printf("\nBeyond the base's own time: the wizard's time beyond its %d ms command pause "
                "and what the base takes (its delay, the time-out for the silent base, the "
                "dripped bytes); expect's beyond the base's time alone. Wake-ups: voluntary "
                "context switches. The wizard's CPU and wake-ups are over its commands; "
                "expect's over its whole run, start-up and login (for the dropping base one "
                "per command) included, so they err high.\n",
                CommandPauseMs);
    for (const Summary& r : rows) {
        if (r.wizard && r.silent)
            std::printf("\nTime-out precision (%s): against the silent base the commands "
                        "ended %.2f ms (median), %.2f ms at most, after their %d ms time-out.",
                        r.client.c_str(), r.medianBeyondMs, r.mostBeyondMs, r.timeoutMs);
    }
    std::printf("\n");
}

// "50,200": each a positive number of milliseconds.
bool ParseIntervals(const std::string& list, std::vector<int>& intervalsMs) {
    intervalsMs.clear();
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = std::min(list.find(',', from), list.size());
        const std::string item = list.substr(from, comma - from);
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || value <= 0 || value > 60000) return false;
        intervalsMs.push_back(static_cast<int>(value));
        from = comma + 1;
    }
    return true;
}

bool ParseArgs(int argc, char** argv, Settings& s) {
    int i = 1;
    while (i < argc) {
        const std::string name = argv[i];
        if (name == "--no-plain") {  // the one option without a value, anywhere
            s.withoutWait = false;
            ++i;
            continue;
        }
        if (i + 1 >= argc) return false;
        int* number = name == "--commands"            ? &s.commands
                      : name == "--delay-ms"          ? &s.delayMs
                      : name == "--silent-timeout-ms" ? &s.silentTimeoutMs
                      : name == "--drip-ms"           ? &s.dripMs
                                                      : nullptr;
        if (number != nullptr) *number = std::atoi(argv[i + 1]);
        else if (name == "--expect-script") s.expectScript = argv[i + 1];
        else if (name == "--bases") s.bases = argv[i + 1];
        else if (name == "--intervals") {
            if (!ParseIntervals(argv[i + 1], s.intervalsMs)) return false;
        } else return false;
        i += 2;
    }
    return s.commands > 0 && s.delayMs >= 0 && s.silentTimeoutMs > 0 && s.dripMs > 0;
}

std::filesystem::path WorkDir() {
    std::random_device random;
    auto dir = std::filesystem::temp_directory_path() /
               ("varnox-bench-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Both clients against one simulator started for this kind of base.
// A library without the waiting receive, as the channel reads it: through the plain
// receive, which waits at most 10 ms each time.
int DEVLIB_CALL PlainReceive(char* buf, int len, int /*waitMs*/) {
    return LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_RecvBuffer, buf, len);
}

// The wizard's commands to the base, with the library's waiting receive or without it,
// processing its messages every intervalMs.
bool RunWizard(const Settings& s, const BaseCase& c, const support::SimulatedBase& base,
               bool plain, int intervalMs, std::vector<Summary>& rows) {
    std::vector<Sample> samples;
    bool ok = BindAndPoint(base);
    if (ok && plain) LinkTransport().DeviceEntriesForTesting().QlnTelnet_RecvBufferWait = PlainReceive;
    messageGaps.last = messageGaps.longest = 0;
    messageGaps.intervalMs = intervalMs;
    SetLinkHost(&messageGaps);
    ok = ok && TimeWizard(s, c, samples);
    SetLinkHost(nullptr);
    BindDeviceLibrary(0);
    BindStatusLibrary(0);
    if (!ok) {
        std::fprintf(stderr, "link_bench: the wizard's commands to the %s base failed\n",
                     c.name.c_str());
        return false;
    }
    Usage used{};
    double waitedMs = 0;
    for (const Sample& sample : samples) {
        used = {used.cpuMs + sample.used.cpuMs, used.wakeups + sample.used.wakeups};
        waitedMs += sample.wallMs;
    }
    std::string client = "wizard";
    if (plain) client += ", library without the waiting receive";
    if (s.intervalsMs.size() > 1) client += ", messages every " + std::to_string(intervalMs) + " ms";
    rows.push_back(Summarise(c, client, samples, CommandPauseMs + c.baseMs, used, waitedMs));
    rows.back().longestWithoutMessagesMs = messageGaps.longest;
    return true;
}

// The clients one after the other against one simulator started for this kind of base.
bool RunCase(const Settings& s, const BaseCase& c, const std::filesystem::path& dir,
             std::vector<Summary>& rows) {
    support::SimulatedBase base(dir);
    if (!base.Start(c.simulatorOptions)) return false;
    for (int intervalMs : s.intervalsMs)
        if (!RunWizard(s, c, base, false, intervalMs, rows)) return false;
    for (int intervalMs : s.intervalsMs)
        if (s.withoutWait && !RunWizard(s, c, base, true, intervalMs, rows)) return false;

    if (s.expectScript.empty()) return true;
    std::vector<Sample> expectSamples;
    Usage expectUsed{};
    double runMs = 0;
    if (!TimeExpect(s, c, base.Port(), expectSamples, expectUsed, runMs)) {
        std::fprintf(stderr, "link_bench: the expect client failed against the %s base\n",
                     c.name.c_str());
        return false;
    }
    rows.push_back(Summarise(c, "expect + telnet", expectSamples, c.baseMs, expectUsed, runMs));
    return true;
}

// Yes on the cancel question while the login waits for a base that never answers it:
// from the Yes (the callback that first says stop) to the link letting go (Connect
// back), after which the operation unwinds and the windows are hidden. The login itself
// would take the library's whole login time-out (10 s).
struct YesAfter final : LinkHost {
    double startMs = 0;
    double yesMs = 0;
    int afterMs = 1000;
    int CommandWaitIntervalMs() const override { return messageGaps.intervalMs; }
    bool WhileCommandWaits() override {
        const double now = NowMs();
        if (now - startMs < afterMs) return true;
        if (yesMs == 0) yesMs = now;
        return false;
    }
    bool StopRequested() const override { return yesMs != 0; }
};

bool TimeYesDuringLogin(const Settings& s, const std::filesystem::path& dir) {
    support::SimulatedBase base(dir);
    if (!base.Start({"--fault", "login=silent"})) return false;
    std::vector<double> tookMs;
    for (int intervalMs : s.intervalsMs) {
        messageGaps.intervalMs = intervalMs;
        tookMs.clear();
        for (int i = 0; i < 3; ++i) {
            if (!BindAndPoint(base)) return false;
            YesAfter host;
            SetLinkHost(&host);
            double endMs = 0;
            {
                BaseLink link;
                host.startMs = NowMs();
                const ConnectResult result = link.Connect(DefaultAccount.Id, DefaultAccount.Password, false);
                endMs = NowMs();
                if (result == ConnectOk) return false;
            }
            SetLinkHost(nullptr);
            tookMs.push_back(endMs - host.yesMs);
            // The open given up is still in the library: it is left to its thread, the
            // libraries unbound by it once the login has timed out.
            BindDeviceLibrary(0);
            BindStatusLibrary(0);
            while (LinkTransport().Opening()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::printf("Yes during a login the base never answers, messages every %d ms: the link lets go %.3f ms "
                    "after the Yes (median of %zu; longest %.3f ms)\n",
                    intervalMs, Median(tookMs), tookMs.size(), *std::max_element(tookMs.begin(), tookMs.end()));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!ParseArgs(argc, argv, s)) {
        std::fprintf(stderr, "usage: link_bench [--no-plain] [--commands N] [--delay-ms MS] "
                             "[--silent-timeout-ms MS] [--drip-ms MS] [--expect-script FILE] "
                             "[--bases slow,silent,dropping,dripping,yes-login] [--intervals MS,MS...]\n");
        return 2;
    }
    auto dir = WorkDir();
    setenv("VARNOX_CONFIG_DIR", (dir / "config").c_str(), 1);
    std::vector<Summary> rows;
    int status = 0;
    for (const BaseCase& c : Cases(s)) {
        if (("," + s.bases + ",").find("," + c.key + ",") == std::string::npos) continue;
        if (!RunCase(s, c, dir / "base", rows)) status = 1;
    }
    if (!rows.empty()) PrintTable(rows);
    if (("," + s.bases + ",").find(",yes-login,") != std::string::npos && !TimeYesDuringLogin(s, dir / "base")) {
        std::fprintf(stderr, "link_bench: the login to the silent base did not go as expected\n");
        status = 1;
    }
    std::filesystem::remove_all(dir);
    return status;
}
