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
    // socketBufferBytes > 0 fixes the socket's send and receive buffers (the kernel
    // doubles the figure), so that what the connection holds is mostly the server's.
    explicit RawClient(uint16_t port, int socketBufferBytes = 0);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    void Send(std::string_view bytes);
    // Sends as much as the socket takes at once; returns how many bytes that was.
    size_t SendWithoutWaiting(std::string_view bytes);
    // Everything received up to and including the first of the endings; what follows
    // stays buffered. On time-out or end of stream: all that arrived (ending missing).
    std::string ReadUntil(std::initializer_list<std::string_view> endings, int timeoutMs = 10000);
    std::string ReadUntil(std::string_view ending, int timeoutMs = 10000) { return ReadUntil({ending}, timeoutMs); }
    // Whatever arrives within the time.
    std::string ReadFor(int ms);
    // True once the server closed the connection (waits up to timeoutMs).
    bool WaitClosed(int timeoutMs = 10000);
    // True when the server has closed the connection, seen at once and without reading
    // what it sent before closing.
    bool PeerHasClosed() const;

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
