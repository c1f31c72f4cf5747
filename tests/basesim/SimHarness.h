// Runs varnox-basesim as a child process on a free loopback port and talks raw telnet
// to it, so the tests see exactly the bytes a client would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace basesim_test {

// A private directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string ReadWholeFile(const std::string& path);

// Runs the simulator to its exit; returns the exit status and its stdout and stderr.
int RunSimulatorToExit(const std::vector<std::string>& args, std::string& output);

class SimProcess {
public:
    // Adds --listen 127.0.0.1:0, --port-file and --transcript in its own directory.
    explicit SimProcess(std::vector<std::string> args = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Started() const { return port_ != 0; }
    uint16_t Port() const { return port_; }
    std::string Transcript() const { return ReadWholeFile(dir_.File("transcript.jsonl")); }
    // The values of one key ("line", "login", "event") in transcript order.
    std::vector<std::string> TranscriptValues(std::string_view key) const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

class RawClient {
public:
    explicit RawClient(uint16_t port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    void Send(std::string_view bytes);
    // Everything received up to and including the first of the endings; what follows
    // stays buffered. On time-out or end of stream: all that arrived (ending missing).
    std::string ReadUntil(std::initializer_list<std::string_view> endings, int timeoutMs = 10000);
    std::string ReadUntil(std::string_view ending, int timeoutMs = 10000) { return ReadUntil({ending}, timeoutMs); }
    // Whatever arrives within the time.
    std::string ReadFor(int ms);
    // True once the server closed the connection (waits up to timeoutMs).
    bool WaitClosed(int timeoutMs = 10000);

    // The login dialogue; returns what followed "Password: " (banner and prompt, or the
    // refusal).
    std::string Login(std::string_view id, std::string_view password);
    // Sends the line with a carriage return and returns the answer through the prompt.
    std::string Command(std::string_view line);

private:
    bool Fill(int timeoutMs);

    int fd_ = -1;
    bool eof_ = false;
    std::string buffer_;
};

// Logs in as "Admin" with an empty password and runs the commands; returns the answers.
std::vector<std::string> RunAsAdmin(uint16_t port, std::initializer_list<std::string_view> lines);

}  // namespace basesim_test
