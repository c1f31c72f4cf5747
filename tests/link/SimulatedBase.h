// A varnox-basesim process on a free loopback port, for the tests that load the real
// libraries. Linux only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sim {

// Directory of the test executable, where the build puts the libraries and simulator.
std::filesystem::path BinDir();
// Empty when the simulator and both libraries are there; else what is missing.
std::string MissingBinaries();

class SimulatedBase {
public:
    explicit SimulatedBase(std::filesystem::path workDir) : dir_(std::move(workDir)) {}
    ~SimulatedBase() { Stop(); }
    SimulatedBase(const SimulatedBase&) = delete;
    SimulatedBase& operator=(const SimulatedBase&) = delete;

    // Starts the simulator with the given options (listen address, port file and
    // transcript are added) and waits until it listens. False when it did not come up.
    bool Start(const std::vector<std::string>& options);
    void Stop();

    int Port() const { return port_; }
    std::filesystem::path TranscriptPath() const { return dir_ / "transcript.jsonl"; }
    // The transcript's lines as written so far.
    std::vector<std::string> Transcript() const;

private:
    std::filesystem::path dir_;
    int pid_ = -1;
    int port_ = 0;
};

}  // namespace sim
