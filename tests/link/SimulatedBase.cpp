/*
 * Runs the simulator as a child process and learns its port through a file: Start passes port 0,
 * so the system picks a free one, then polls until the port file holds a number. Start and Stop
 * share pid_, where -1 means that there is no process to signal or reap. Transcript reads the file
 * that the simulator is told to write in the same directory.
 */
#include "SimulatedBase.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/Platform.h"

extern char** environ;

namespace sim {

std::filesystem::path BinDir() {
    return std::filesystem::path(platform::ExecutablePath()).parent_path();
}

std::string MissingBinaries() {
    std::string missing;
    for (const char* name : {"varnox-basesim", "libqlnsys.so", "libvxstat.so"}) {
        if (!std::filesystem::exists(BinDir() / name)) missing += std::string(" ") + name;
    }
    return missing;
}

bool SimulatedBase::Start(const std::vector<std::string>& options) {
    std::filesystem::path portFile = dir_ / "port";
    // Each start is a new base: nothing of an earlier one in this directory carries over.
    for (const char* name : {"port", "transcript.jsonl", "state"})
        std::filesystem::remove(dir_ / name);
    std::vector<std::string> args = {(BinDir() / "varnox-basesim").string(),
                                     "--listen", "127.0.0.1:0",
                                     "--port-file", portFile.string(),
                                     "--transcript", TranscriptPath().string(),
                                     "--state", (dir_ / "state").string()};
    args.insert(args.end(), options.begin(), options.end());
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    pid_ = pid;

    for (int tries = 0; tries < 500; ++tries) {
        std::ifstream in(portFile);
        if (in >> port_ && port_ > 0) return true;
        // WNOHANG gives 0 while the child runs. Its id means it has ended and is now reaped, so
        // Stop must not signal that number again.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After 500 tries of 10 ms, pid_ stays set so that Stop can still end the process.
    return false;
}

void SimulatedBase::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<std::string> SimulatedBase::Transcript() const {
    std::vector<std::string> lines;
    std::ifstream in(TranscriptPath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace sim
