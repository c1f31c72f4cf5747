// One telnet connection to the simulated base: the login dialogue, the line editor with
// its echo, the shell, the injected faults, the timed output queue that delays and
// drips replies without blocking the other connections, and the time limits that free
// the slot of a connection that never logs in or falls silent.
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

// A time limit that never runs out.
constexpr uint64_t kNoLimit = UINT64_MAX;

// How long a connection may hold its slot without doing anything, in microseconds.
struct SessionLimits {
    uint64_t loginUs = 60 * 1000000ull;        // from connect until the shell prompt
    uint64_t idleUs = 30 * 60 * 1000000ull;    // after login, without traffic either way
};

// Output a session may have waiting before it stops taking input: a client that sends
// commands but does not read the answers is then held back by TCP, not by our memory.
constexpr size_t kMaxPendingOutput = 64 * 1024;

struct SessionContext {
    BaseDevice& device;
    Transcript& transcript;
    const std::vector<Fault>& faults;
    uint32_t replyDelayMs = 0;
    SessionLimits limits;
};

class Session {
public:
    Session(int fd, SessionContext& context, uint64_t nowUs);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int Fd() const { return fd_; }

    // Reads what the socket holds into the input buffer; false when nothing came.
    bool Receive(uint64_t nowUs);
    // Takes bytes as they came from the client (Receive hands on what it read); for a
    // session without a socket (fd -1), the seam the simulator's fuzz harness feeds.
    void Take(std::string_view bytes);
    // The connection is gone for good (reset or hung up): what it sent before still runs
    // through the shell, but nothing is waited for or sent any more.
    void PeerGone(uint64_t nowUs);
    // Runs buffered input through the line editor and the shell while the shell is free,
    // that is while no reply of an earlier command is still waiting for its time and
    // the output waiting for the client is below kMaxPendingOutput. Closes the
    // connection, dropping what it still had to send, once its time limit has run out.
    void Process(uint64_t nowUs);
    // Sends everything that is due and fits into the socket.
    void Flush(uint64_t nowUs);

    bool WantsRead() const;
    bool WantsWrite(uint64_t nowUs) const;
    // When the session next needs Process or Flush without news from the socket: at
    // once when buffered input can run now, else the earlier of the next timed output
    // and the time limit (output already due waits for the socket instead).
    uint64_t NextDueUs(uint64_t nowUs) const;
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
    // Output not yet sent has reached its bound: take no more input until it drains.
    bool Backlogged() const { return queuedBytes_ + urgent_.size() >= kMaxPendingOutput; }
    bool CanProcess(uint64_t now) const;
    // When this connection loses its slot: the login limit before the shell prompt, the
    // idle limit after it (counted from the last byte either way or the last reply due).
    uint64_t DeadlineUs() const;
    void DropOutput();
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
    size_t queuedBytes_ = 0;  // bytes of queue_ not yet sent
    uint64_t lastDue_ = 0;
    uint64_t startUs_;
    uint64_t lastTrafficUs_;
    uint32_t commandCount_ = 0;
    bool peerClosed_ = false;
    bool peerGone_ = false;
    bool failed_ = false;
    bool closing_ = false;
    bool silentLogin_ = false;  // never a prompt, never an answer
    bool restartRequested_ = false;
};

}  // namespace basesim
