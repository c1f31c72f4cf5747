// Runs varnox-basesim as a child process on a free loopback port and talks raw telnet
// to it, so the tests see exactly the bytes a client would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/SimulatedBase.h"

namespace basesim_test {

using support::ReadWholeFile;
using support::RunSimulatorToExit;
using support::TempDir;
using Kind = support::TranscriptRecord::Kind;

// A simulator started with the test's options, whose stop must be clean: an exit code
// other than 0 (a sanitizer report, a crash) fails the test.
class SimProcess : public support::SimulatedBase {
public:
    explicit SimProcess(const std::vector<std::string>& args = {}) { Start(args); }
    ~SimProcess();

    bool Started() const { return Port() != 0; }
    // The values of one kind of record in transcript order.
    std::vector<std::string> TranscriptValues(Kind kind) const { return ReadTranscript().Values(kind); }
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
