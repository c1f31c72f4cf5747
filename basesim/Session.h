// One telnet connection to the simulated base: the login dialogue, the line editor with
// its echo, the shell, the injected faults, and the timed output queue that delays and
// drips replies without blocking the other connections.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "BaseDevice.h"
#include "Faults.h"
#include "Shell.h"
#include "Telnet.h"
#include "Transcript.h"

namespace basesim {

struct SessionContext {
    BaseDevice& device;
    Transcript& transcript;
    const std::vector<Fault>& faults;
    uint32_t replyDelayMs = 0;
};

class Session {
public:
    Session(int fd, SessionContext& context, uint64_t nowUs);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int Fd() const { return fd_; }

    // Reads what the socket holds into the input buffer; false when nothing came.
    bool Receive();
    // Takes bytes as they came from the client (Receive hands on what it read); for a
    // session without a socket (fd -1), the seam the simulator's fuzz harness feeds.
    void Take(std::string_view bytes);
    // The connection is gone for good (reset or hung up): what it sent before still runs
    // through the shell, but nothing is waited for or sent any more.
    void PeerGone();
    // Runs buffered input through the line editor and the shell while the shell is free,
    // that is while no reply of an earlier command is still waiting for its time.
    void Process(uint64_t nowUs);
    // Sends everything that is due and fits into the socket.
    void Flush(uint64_t nowUs);

    bool WantsRead() const;
    bool WantsWrite(uint64_t nowUs) const;
    // When the next queued output becomes due (UINT64_MAX when nothing waits for a time).
    uint64_t NextDueUs() const;
    // Done: the connection failed, or it was told to close and everything has been sent.
    bool Finished() const;
    // True once after the shell took a "reboot".
    bool TakeRestartRequest();

private:
    enum class Phase { LoginId, Password, Shell };

    struct Chunk {
        uint64_t due;  // microseconds on the monotonic clock
        std::string bytes;  // already telnet-escaped
        size_t sent = 0;
    };

    void Consume(char c, uint64_t now);
    void AddToLine(char c, uint64_t now);
    void EraseLastChar(uint64_t now);
    void EraseLine(uint64_t now);
    void EndLine(uint64_t now);
    void CheckLogin(std::string& password, uint64_t now);
    void RunCommand(const std::string& line, bool overflow, uint64_t now);

    void Echo(std::string_view text, uint64_t now);
    // Times are microseconds on the monotonic clock (see NowUs), so a delay is never
    // cut short by rounding. Queues data after everything already queued, delayMs later; with dripMs every byte
    // goes out on its own, dripMs after the one before.
    void Schedule(std::string_view data, uint64_t now, uint32_t delayMs = 0, uint32_t dripMs = 0);
    bool Busy(uint64_t now) const { return !queue_.empty() && queue_.back().due > now; }
    bool SendSome(std::string& bytes, size_t& sent);

    int fd_;
    SessionContext& context_;
    Shell shell_;
    TelnetServer telnet_;
    Phase phase_ = Phase::LoginId;
    std::string input_;   // telnet data not yet taken by the line editor
    std::string line_;
    bool lineOverflow_ = false;
    bool afterCarriageReturn_ = false;
    std::string loginId_;
    std::string urgent_;  // option answers: go out ahead of queued replies
    std::deque<Chunk> queue_;
    uint64_t lastDue_ = 0;
    uint32_t commandCount_ = 0;
    bool peerClosed_ = false;
    bool peerGone_ = false;
    bool failed_ = false;
    bool closing_ = false;
    bool restartRequested_ = false;
};

}  // namespace basesim
