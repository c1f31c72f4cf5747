// How the wizard's command wait behaves against a base that takes its time: the CPU the
// wizard burns while it waits, and the time it adds beyond the command pause and the
// base's own delay. The same commands sent by expect driving a telnet client give the
// comparison. Linux only; numbers go to docs/benchmarks.md.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "link/Binding.h"
#include "link/CommandChannel.h"
#include "link/Discovery.h"
#include "state/WizardState.h"
#include "support/SimulatedBase.h"

namespace {

struct Settings {
    int commands = 10;
    int delayMs = 1000;
    std::string expectScript;
};

struct Sample {
    double wallMs;
    double cpuMs;
};

struct Summary {
    const char* client;
    int commands;
    double medianMs;
    double medianOverheadMs;
    double cpuPercent;  // of one core, over the command waits
};

double CpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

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

bool Connect(const support::SimulatedBase& base) {
    setenv("VARNOX_BASE_ADDRESS", "127.0.0.1", 1);
    setenv("VARNOX_BASE_PORT", std::to_string(base.Port()).c_str(), 1);
    if (!BindDeviceLibrary(1) || !BindStatusLibrary(1)) return false;
    char address[128] = {};
    // Only ever the simulator on loopback.
    if (Qln.QlnTelnet_GetIPAddress(address, sizeof address) != 1 ||
        std::strcmp(address, "127.0.0.1") != 0)
        return false;
    ResetWizardState();
    LoadReplyPatterns();
    CopyText(WizardState.LoginId, DefaultAccount.Id);
    CopyText(WizardState.LoginPassword, DefaultAccount.Password);
    return ConnectBase(0) == ConnectOk;
}

bool TimeWizard(const Settings& s, std::vector<Sample>& samples) {
    for (int i = 0; i <= s.commands; ++i) {
        double wall0 = NowMs(), cpu0 = CpuMs(RUSAGE_SELF);
        int result = SendShellCommand("show sys", WizardState.ReplyBuffer,
                                      sizeof WizardState.ReplyBuffer, 15000,
                                      WizardState.PromptPatterns);
        double wall1 = NowMs(), cpu1 = CpuMs(RUSAGE_SELF);
        if (result != 0) return false;
        if (i > 0) samples.push_back({wall1 - wall0, cpu1 - cpu0});  // the first warms up
    }
    return true;
}

// Runs the expect client; its telnet child's CPU is counted once both are reaped.
bool TimeExpect(const Settings& s, int port, std::vector<Sample>& samples, double& cpuMs) {
    std::string command = "expect -f '" + s.expectScript + "' " + std::to_string(port) + " " +
                          std::to_string(s.commands);
    double cpu0 = CpuMs(RUSAGE_CHILDREN);
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return false;
    char line[128];
    while (std::fgets(line, sizeof line, out)) samples.push_back({std::atof(line), 0});
    bool ok = pclose(out) == 0;
    cpuMs = CpuMs(RUSAGE_CHILDREN) - cpu0;
    return ok && static_cast<int>(samples.size()) == s.commands;
}

Summary Summarise(const char* client, const std::vector<Sample>& samples, double baseMs,
                  double cpuMs) {
    std::vector<double> wall, overhead;
    double totalWall = 0;
    for (const Sample& sample : samples) {
        wall.push_back(sample.wallMs);
        overhead.push_back(sample.wallMs - baseMs);
        totalWall += sample.wallMs;
    }
    return {client, static_cast<int>(samples.size()), Median(wall), Median(overhead),
            totalWall > 0 ? 100.0 * cpuMs / totalWall : 0};
}

void PrintTable(const Settings& s, const std::vector<Summary>& rows) {
    std::printf("\"show sys\" with the base delaying every reply by %d ms\n\n", s.delayMs);
    std::printf("| client | commands | median per command (ms) | median overhead (ms) | "
                "CPU while waiting (%% of one core) |\n|---|---|---|---|---|\n");
    for (const Summary& r : rows)
        std::printf("| %s | %d | %.1f | %.2f | %.2f |\n", r.client, r.commands, r.medianMs,
                    r.medianOverheadMs, r.cpuPercent);
    std::printf("\nOverhead: the wizard's time beyond its %d ms command pause and the base's "
                "delay; expect's beyond the delay alone.\n",
                CommandPauseMs);
}

bool ParseArgs(int argc, char** argv, Settings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        if (name == "--commands") s.commands = std::atoi(argv[i + 1]);
        else if (name == "--delay-ms") s.delayMs = std::atoi(argv[i + 1]);
        else if (name == "--expect-script") s.expectScript = argv[i + 1];
        else return false;
    }
    return s.commands > 0 && s.delayMs >= 0 && argc % 2 == 1;
}

std::filesystem::path WorkDir() {
    std::random_device random;
    auto dir = std::filesystem::temp_directory_path() /
               ("varnox-bench-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!ParseArgs(argc, argv, s)) {
        std::fprintf(stderr, "usage: link_bench [--commands N] [--delay-ms MS] "
                             "[--expect-script FILE]\n");
        return 2;
    }
    auto dir = WorkDir();
    setenv("VARNOX_CONFIG_DIR", (dir / "config").c_str(), 1);
    std::vector<Summary> rows;
    int status = 0;
    {
        support::SimulatedBase base(dir);
        std::vector<Sample> samples;
        if (!base.Start({"--reply-delay-ms", std::to_string(s.delayMs)}) || !Connect(base) ||
            !TimeWizard(s, samples)) {
            std::fprintf(stderr, "link_bench: the wizard's commands failed\n");
            status = 1;
        } else {
            double cpu = 0;
            for (const Sample& sample : samples) cpu += sample.cpuMs;
            rows.push_back(Summarise("wizard (command channel)", samples,
                                     CommandPauseMs + s.delayMs, cpu));
            CloseBase();
        }
        BindDeviceLibrary(0);
        BindStatusLibrary(0);

        std::vector<Sample> expectSamples;
        double expectCpu = 0;
        if (status == 0 && !s.expectScript.empty()) {
            if (TimeExpect(s, base.Port(), expectSamples, expectCpu))
                rows.push_back(Summarise("expect + telnet", expectSamples, s.delayMs, expectCpu));
            else
                std::fprintf(stderr, "link_bench: the expect client failed\n");
        }
    }
    if (!rows.empty()) PrintTable(s, rows);
    std::filesystem::remove_all(dir);
    return status;
}
