/*
 * Runs the simulator as a child process and follows it through files in a working directory. Start
 * clears old files, spawns the child and polls the port file until a port appears, the child exits
 * or the time runs out. Stop ends the child and collects its exit status, which also tells whether
 * it ended well.
 */
#include "support/SimulatedBase.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/BuildPaths.h"

extern char** environ;

namespace support {
namespace {

// Starts the simulator with its output into outputFile; -1 when it could not start.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& outputFile) {
    std::vector<std::string> all = {SimulatorPath().string()};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of all, which must stay unchanged until the spawn is
    // done. The closing null ends the argument list.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open action: stderr becomes a copy of descriptor 1, which by then is the
    // output file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

std::filesystem::path SimulatorPath() { return BuildPath(VARNOX_BASESIM_PATH); }

int RunSimulatorToExit(const std::vector<std::string>& args, std::string& output) {
    TempDir dir("varnox-basesim");
    const pid_t pid = Spawn(args, dir.Path() / "output");
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    output = ReadWholeFile(dir.Path() / "output");
    // An end by signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// own_ is declared before dir_, so the directory exists by the time its path is copied.
SimulatedBase::SimulatedBase() : own_(std::make_unique<TempDir>("varnox-basesim")), dir_(own_->Path()) {}

SimulatedBase::SimulatedBase(std::filesystem::path workDir) : dir_(std::move(workDir)) {
    std::filesystem::create_directories(dir_);
}

// The child is stopped before the members go, so a private directory is removed only after its
// user has ended.
SimulatedBase::~SimulatedBase() {
    Stop();
}

bool SimulatedBase::Start(const std::vector<std::string>& options) {
    Stop();
    const std::filesystem::path portFile = dir_ / "port";
    // A port file left from an earlier run would be read below as the new child's port.
    for (const char* name : {"port", "transcript.jsonl", "state", "output"}) std::filesystem::remove(dir_ / name);
    // Port 0 lets the system choose a free port, which the child reports through the port file.
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--port-file", portFile.string(),
                                     "--transcript", TranscriptPath().string()};
    if (std::find(options.begin(), options.end(), "--state") == options.end())
        args.insert(args.end(), {"--state", StatePath().string()});
    args.insert(args.end(), options.begin(), options.end());
    pid_ = Spawn(args, dir_ / "output");
    port_ = 0;

    // Generous: a sanitizer build under load starts slowly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(portFile);
        // A file that is missing or still empty fails the read, and the loop tries again.
        if (in >> port_ && port_ > 0) return true;
        port_ = 0;
        // Notices a child that died early without waiting out the deadline. It is reaped here, so
        // pid_ is reset to keep Stop from signalling a process number that may belong to another
        // process.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop();
    return false;
}

bool SimulatedBase::Stop() {
    if (pid_ <= 0) return true;
    kill(pid_, SIGTERM);
    int status = 0;
    const bool waited = waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace support
