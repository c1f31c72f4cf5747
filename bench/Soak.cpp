// Soak: does anything grow with use? Two runs against the simulator on loopback.
//
// 1. Library cycles: in this one process, N times: log in through the two run-time
//    libraries (the wizard's BaseLink::Connect: account to the device library, open through
//    the status library), send "show sys" through the command channel, write and read
//    back a status value, close through the status library. Every K cycles it samples
//    its own open descriptors (/proc/self/fd) and resident memory (VmRSS), and the
//    simulator's. With --fault the simulator misbehaves as told (e.g. "show sys=drop":
//    it hangs up on every command) and any outcome of the command will do.
// 2. Unattended registrations: vxsyswiz-cli M times in a row against one simulator (the
//    first run sets up a new base, the others register it again with its administrator
//    password), sampling each run's descriptors and resident memory while it runs and the
//    simulator's after each run.
//
// Flat means no growth beyond noise after the first sample past warm-up. Linux only;
// figures go to docs/benchmarks.md.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "link/Binding.h"
#include "link/Transport.h"
#include "link/BaseLink.h"
#include "platform/Platform.h"
#include "state/WizardState.h"
#include "support/SimulatedBase.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Settings {
    int cycles = 1000;
    int sampleEvery = 100;
    int registrations = 50;
    std::string fault;  // a simulator fault for the library cycles (then any reply will do)
};

// Descriptors and resident memory of one process; -1 when it could not be read.
struct Footprint {
    long fds = -1;
    long rssKb = -1;
};

long CountFds(const std::string& pid) {
    DIR* dir = opendir(("/proc/" + pid + "/fd").c_str());
    if (dir == nullptr) return -1;
    long n = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') ++n;
    }
    closedir(dir);
    return pid == "self" ? n - 1 : n;  // not the one just opened to list them
}

long StatusKb(const std::string& pid, const char* field) {
    std::ifstream in("/proc/" + pid + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

Footprint Measure(const std::string& pid) { return {CountFds(pid), StatusKb(pid, "VmRSS")}; }

// The simulator's process: the one whose command line names its port file.
std::string FindProcess(const std::string& argument) {
    DIR* proc = opendir("/proc");
    std::string found;
    while (const dirent* entry = proc ? readdir(proc) : nullptr) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline", std::ios::binary);
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline.find(argument) != std::string::npos && cmdline.find("basesim") != std::string::npos) {
            found = entry->d_name;
            break;
        }
    }
    if (proc) closedir(proc);
    return found;
}

std::string Cell(long value) { return value < 0 ? "?" : std::to_string(value); }

// Growth from the first sample past warm-up to the last; flat when descriptors did not
// grow and memory grew by less than noiseKb.
void PrintGrowth(const char* what, const Footprint& from, const Footprint& to, long noiseKb) {
    const long fds = to.fds - from.fds, kb = to.rssKb - from.rssKb;
    std::printf("%s after warm-up: descriptors %+ld, VmRSS %+ld kB: %s\n", what, fds, kb,
                fds <= 0 && kb < noiseKb ? "flat" : "GROWS");
}

// Whether a library is still mapped into this process: after unloading it must not be,
// or some reference to it (a lookup that was never given back) was left behind.
bool StillMapped(const char* fileName) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(fileName) != std::string::npos) return true;
    }
    return false;
}

fs::path ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

bool PointAtBase(const support::SimulatedBase& base) {
    setenv("VARNOX_BASE_ADDRESS", "127.0.0.1", 1);
    setenv("VARNOX_BASE_PORT", std::to_string(base.Port()).c_str(), 1);
    return true;
}

// ---- 1. library cycles ---------------------------------------------------------------

bool OneCycle(int cycle, bool faulty) {
    // One link for the whole soak: each cycle closes straight through the library below.
    static BaseLink link;
    if (link.Connect(DefaultAccount.Id, DefaultAccount.Password, false) != ConnectOk) {
        std::fprintf(stderr, "soak: cycle %d: no login\n", cycle);
        return false;
    }
    const int result = link.Channel().SendShellCommand("show sys", 15000);
    const bool answered = faulty || (result == 0 && std::strstr(link.Channel().Reply(), "NAME") != nullptr);
    const int value = cycle % 65536;
    const bool stored = LinkTransport().Status(&StatusLibraryEntries::VxtSetProgress, 3, value) == 1 && LinkTransport().Status(&StatusLibraryEntries::VxtGetProgress, 3) == value;
    // Straight through the status library: the wizard's 500 ms pause after closing only
    // gives a real base time to let go.
    LinkTransport().Status(&StatusLibraryEntries::VxtTelnet_Close);
    if (!answered || !stored) {
        std::fprintf(stderr, "soak: cycle %d: %s\n", cycle, answered ? "status value lost" : "no reply");
        return false;
    }
    return true;
}

bool LibraryCycles(const Settings& s, const fs::path& dir) {
    support::SimulatedBase base(dir / "cycles");
    std::vector<std::string> options;
    if (!s.fault.empty()) options = {"--fault", s.fault};
    if (!base.Start(options) || !PointAtBase(base) || !BindDeviceLibrary(1) || !BindStatusLibrary(1)) {
        std::fprintf(stderr, "soak: no simulator or libraries\n");
        return false;
    }
    char address[128] = {};
    // Only ever the simulator on loopback.
    if (LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_GetIPAddress, address, sizeof address) != 1 || std::strcmp(address, "127.0.0.1") != 0)
        return false;
    const std::string simulator = FindProcess((base.Dir() / "port").string());
    ResetWizardState();

    std::printf("Library cycles: log in, \"show sys\", status value, close; %d cycles in one process%s%s\n\n",
                s.cycles, s.fault.empty() ? "" : "; simulator fault ", s.fault.c_str());
    std::printf("| cycles | soak: descriptors | soak: VmRSS (kB) | simulator: descriptors | "
                "simulator: VmRSS (kB) |\n|---|---|---|---|---|\n");
    std::vector<Footprint> own, sim;
    bool ok = true;
    const uint32_t start = platform::TickCount();
    for (int cycle = 0; cycle <= s.cycles && ok; ++cycle) {
        if (cycle % s.sampleEvery == 0) {
            platform::SleepMs(50);  // the simulator has seen the last close
            own.push_back(Measure("self"));
            sim.push_back(Measure(simulator));
            std::printf("| %d | %s | %s | %s | %s |\n", cycle, Cell(own.back().fds).c_str(),
                        Cell(own.back().rssKb).c_str(), Cell(sim.back().fds).c_str(),
                        Cell(sim.back().rssKb).c_str());
            std::fflush(stdout);
        }
        if (cycle < s.cycles) ok = OneCycle(cycle + 1, !s.fault.empty());
    }
    const double seconds = (platform::TickCount() - start) / 1000.0;
    BindDeviceLibrary(0);
    BindStatusLibrary(0);
    if (!ok) return false;
    std::printf("\n%d cycles in %.0f s. Still mapped after unloading: device library %s, "
                "status library %s. ",
                s.cycles, seconds, StillMapped("libqlnsys.so") ? "YES" : "no",
                StillMapped("libvxstat.so") ? "YES" : "no");
    if (own.size() >= 3) {
        std::printf("From cycle %d to %d:\n", s.sampleEvery, s.cycles);
        PrintGrowth("  soak process", own[1], own.back(), 256);
        PrintGrowth("  simulator   ", sim[1], sim.back(), 256);
    }
    std::printf("\n");
    return base.Stop();
}

// ---- 2. unattended registrations -----------------------------------------------------

// What one run of the wizard used: the most descriptors seen open while it ran (sampled
// every 10 ms) and its peak resident memory (from the kernel at its end).
struct RunUse {
    int exitCode = -1;
    long mostFds = -1;
    long peakRssKb = -1;
    double seconds = 0;
};

RunUse RunWizard(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    RunUse use;
    const uint32_t start = platform::TickCount();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) return use;
    const std::string id = std::to_string(pid);
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            use.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            use.peakRssKb = usage.ru_maxrss;
            break;
        }
        if (done < 0) break;
        use.mostFds = std::max(use.mostFds, CountFds(id));
        platform::SleepMs(10);
    }
    use.seconds = (platform::TickCount() - start) / 1000.0;
    return use;
}

// The installation's service account, in the scrambled form the profile file holds.
bool WriteProfile(const fs::path& programDir, const std::string& id, const std::string& password) {
    const std::string command = "printf '%s\\n' '" + password + "' | '" +
                                (ProgramDir() / "varnox-scramble").string() + "' '" + id + "'";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return false;
    std::string scrambledId, scrambledPassword;
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        if (text.rfind("ID=", 0) == 0) scrambledId = text.substr(3);
        if (text.rfind("Password=", 0) == 0) scrambledPassword = text.substr(9);
    }
    if (pclose(out) != 0 || scrambledId.empty() || scrambledPassword.empty()) return false;
    fs::create_directories(programDir);
    std::ofstream ini(programDir / "VARNOX.INI");
    ini << "[VARNOX]\nServiceId=" << scrambledId << "\nServicePassword=" << scrambledPassword
        << "\n[eAccess PPPoE]\nSysMode=pppoe\nCapsule=LLC\nUpVCI=32\nUpVPI=0\n";
    return static_cast<bool>(ini);
}

void WriteAnswers(const fs::path& file, bool newBase) {
    std::ofstream out(file);
    out << "[Answers]\n";
    if (newBase) out << "Password=Secret99\nDeviceName=Office-1\n";
    else out << "AdminPassword=Secret99\n";
    out << "Line=adsl\nInternalModem=yes\nDialup=no\nProvider=eAccess PPPoE\n";
}

bool Registrations(const Settings& s, const fs::path& dir) {
    const fs::path work = dir / "registrations";
    const fs::path program = work / "program";
    if (!WriteProfile(program, "service", "Svc2024x")) {
        std::fprintf(stderr, "soak: the service account could not be scrambled\n");
        return false;
    }
    WriteAnswers(work / "new-base.ini", true);
    WriteAnswers(work / "again.ini", false);
    support::SimulatedBase base(work / "base");
    if (!base.Start({"--service-account", "service:Svc2024x", "--modem", "internal",
                     "--restart-seconds", "0.5"}) ||
        !PointAtBase(base))
        return false;
    const std::string simulator = FindProcess((base.Dir() / "port").string());
    const std::string cli = (ProgramDir() / "vxsyswiz-cli").string();

    std::printf("Unattended registrations: vxsyswiz-cli %d times against one simulator "
                "(run 1 sets up the new base, the others register it again)\n\n",
                s.registrations);
    std::printf("| run | exit code | seconds | run: most descriptors | run: peak RSS (kB) | "
                "simulator after: descriptors | simulator after: VmRSS (kB) |\n"
                "|---|---|---|---|---|---|---|\n");
    const Footprint before = Measure(simulator);
    std::printf("| before | | | | | %s | %s |\n", Cell(before.fds).c_str(), Cell(before.rssKb).c_str());
    std::vector<Footprint> sim;
    std::vector<RunUse> runs;
    for (int run = 1; run <= s.registrations; ++run) {
        const fs::path answers = work / (run == 1 ? "new-base.ini" : "again.ini");
        const RunUse use = RunWizard({cli, "--answers", answers.string(), "--program-dir", program.string()},
                                     work / "run-output.txt");
        runs.push_back(use);
        sim.push_back(Measure(simulator));
        if (run <= 2 || run % 5 == 0 || run == s.registrations || use.exitCode != 0) {
            std::printf("| %d | %d | %.1f | %s | %s | %s | %s |\n", run, use.exitCode, use.seconds,
                        Cell(use.mostFds).c_str(), Cell(use.peakRssKb).c_str(),
                        Cell(sim.back().fds).c_str(), Cell(sim.back().rssKb).c_str());
            std::fflush(stdout);
        }
        if (use.exitCode != 0) {
            std::fprintf(stderr, "soak: run %d failed; its output is in %s\n", run,
                         (work / "run-output.txt").c_str());
            return false;
        }
    }
    if (runs.size() >= 3) {
        long fdsLow = runs[1].mostFds, fdsHigh = fdsLow, rssLow = runs[1].peakRssKb, rssHigh = rssLow;
        for (size_t i = 1; i < runs.size(); ++i) {
            fdsLow = std::min(fdsLow, runs[i].mostFds);
            fdsHigh = std::max(fdsHigh, runs[i].mostFds);
            rssLow = std::min(rssLow, runs[i].peakRssKb);
            rssHigh = std::max(rssHigh, runs[i].peakRssKb);
        }
        std::printf("\nRuns 2 to %d: most descriptors %ld to %ld, peak RSS %ld to %ld kB.\n",
                    s.registrations, fdsLow, fdsHigh, rssLow, rssHigh);
        PrintGrowth("Simulator from run 2 to the last", sim[1], sim.back(), 256);
    }
    return base.Stop();
}

bool ParseArgs(int argc, char** argv, Settings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--cycles") s.cycles = value;
        else if (name == "--sample-every") s.sampleEvery = value;
        else if (name == "--registrations") s.registrations = value;
        else if (name == "--fault") s.fault = argv[i + 1];
        else return false;
    }
    return argc % 2 == 1 && s.cycles >= 0 && s.sampleEvery > 0 && s.registrations >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!ParseArgs(argc, argv, s)) {
        std::fprintf(stderr, "usage: soak [--cycles N] [--sample-every K] [--registrations M] "
                             "[--fault COMMAND=KIND]\n");
        return 2;
    }
    std::random_device random;
    const fs::path dir = fs::temp_directory_path() / ("varnox-soak-" + std::to_string(random()));
    fs::create_directories(dir);
    setenv("VARNOX_CONFIG_DIR", (dir / "config").c_str(), 1);
    bool ok = true;
    if (s.cycles > 0) ok = LibraryCycles(s, dir);
    if (ok && s.registrations > 0) ok = Registrations(s, dir);
    if (ok) fs::remove_all(dir);
    return ok ? 0 : 1;
}
