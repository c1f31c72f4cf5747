// varnox-basesim as a child process on a free loopback port (Linux: the simulator is a
// Linux program). The one launcher for the tests and the benchmark.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/Transcript.h"

namespace support {

// The simulator the build made for these tests.
std::filesystem::path SimulatorPath();

// Runs the simulator with these arguments to its exit; returns its exit code (-1 when it
// did not start or was killed) and what it printed.
int RunSimulatorToExit(const std::vector<std::string>& args, std::string& output);

class SimulatedBase {
public:
    // Keeps its files (port, transcript, state, output) in workDir; without one, in a
    // private directory of its own.
    SimulatedBase();
    explicit SimulatedBase(std::filesystem::path workDir);
    ~SimulatedBase();
    SimulatedBase(const SimulatedBase&) = delete;
    SimulatedBase& operator=(const SimulatedBase&) = delete;

    // Starts the simulator with these options, adding the listen address, port file and
    // transcript (and the state file unless the options name one), and waits until it
    // listens. False when it did not come up. Each start is a new base: the files of an
    // earlier one in the directory are removed first.
    bool Start(const std::vector<std::string>& options = {});
    // Ends it with SIGTERM. True when it stopped cleanly (exit code 0: no sanitizer
    // report, no crash) or was not running.
    bool Stop();

    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }
    std::filesystem::path Dir() const { return dir_; }
    std::filesystem::path TranscriptPath() const { return dir_ / "transcript.jsonl"; }
    std::filesystem::path StatePath() const { return dir_ / "state"; }
    // The transcript as written so far (records are written whole).
    Transcript ReadTranscript() const { return Transcript::Read(TranscriptPath()); }
    // The raw file, for checks that a secret appears nowhere in it.
    std::string TranscriptText() const { return ReadWholeFile(TranscriptPath()); }
    std::string StateText() const { return ReadWholeFile(StatePath()); }
    // What the simulator printed (stdout and stderr).
    std::string Output() const { return ReadWholeFile(dir_ / "output"); }

private:
    std::unique_ptr<TempDir> own_;
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace support
