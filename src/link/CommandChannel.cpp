#include "link/CommandChannel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "link/Transport.h"
#include "link/TextRoutines.h"
#include "platform/Platform.h"
#include "state/ReportLog.h"
#include "state/WizardState.h"

namespace {

constexpr int ShellLineSize = MaxShellCommandLength + 2;
constexpr int AtLineSize = MaxAtCommandLength + 4;

void ResetMatchPositions(ReplyEndings& endings) {
    for (ReplyPattern* p = endings.data(); p->Text[0] != '\0'; ++p) p->MatchPos = 0;
}

bool IdleLongerThan(uint32_t since, int limitMs) {
    return platform::ElapsedMs(since) > static_cast<uint32_t>(limitMs < 0 ? 0 : limitMs);
}

// How long the library may wait for the next byte: until the idle time is longer than
// limitMs, and not a millisecond more. Waiting there instead of in short slices lets a
// silent base cost one wake-up per time-out rather than one every few milliseconds,
// while the time-out still ends on time; 0 once it has passed.
// At most a second at a time, though: the time-out runs on the program's clock and the
// library waits on the system's, which need not run alike (a clock set meanwhile, a
// test's faster clock), so the channel looks at its own clock at least once a second.
int WaitLeftMs(uint32_t since, int limitMs) {
    constexpr int64_t LongestWaitMs = 1000;
    const int64_t left = int64_t{limitMs < 0 ? 0 : limitMs} + 1 - platform::ElapsedMs(since);
    return left > 0 ? static_cast<int>(std::min(left, LongestWaitMs)) : 0;
}

bool IsSingleLine(const char* command) {
    return std::strpbrk(command, "\r\n") == nullptr;
}

bool SendLine(const char* line) {
    return LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_SendBuffer, line, static_cast<int>(std::strlen(line))) > 0;
}

void LogReply(const char* reply) {
    if (WizardState.DebugMode) AppendReport(ReportHeadingReceived, reply);
}

void SetEnding(ReplyPattern& entry, const char* text) {
    std::snprintf(entry.Text, sizeof entry.Text, "%s", text);
    entry.MatchPos = 0;
}

}  // namespace

struct CommandChannel::Collected {
    char* text;
    int size;
    int stored = 0;

    bool Full() const { return stored >= size - 1; }
    void Append(char c) {
        text[stored++] = c;
        text[stored] = '\0';
    }
};

ReplyEndings MakeEndings(const char* first, const char* second) {
    ReplyEndings endings{};
    SetEnding(endings[0], first);
    SetEnding(endings[1], second);
    SetEnding(endings[2], "");
    return endings;
}

ReplyEndings ShellEndings() { return MakeEndings("\r\n>", "ERROR"); }

ReplyEndings ModemEndings() { return MakeEndings("\nOK\r", "\nERROR\r"); }

CommandChannel::CommandChannel() : CommandChannel(ShellEndings(), ModemEndings()) {}

CommandChannel::CommandChannel(const ReplyEndings& shell, const ReplyEndings& modem)
    : shell_(shell), modem_(modem) {}

void CommandChannel::SetWhileWaiting(std::function<bool()> callback, int intervalMs) {
    whileWaiting_ = std::move(callback);
    waitIntervalMs_ = std::max(intervalMs, 1);
    lastCallback_ = platform::TickCount();
}

// One byte from the library, which waits up to the time left for it when none is there
// and hands it over the moment it is readable. A zero byte counts as nothing. Closed: the
// library has no open connection any more, so nothing will ever come; it says so at
// once, without waiting, and polling on would only burn the processor until the
// time-out.
CommandChannel::Received CommandChannel::AwaitByte(char& c, uint32_t since, int limitMs) {
    int waitMs = WaitLeftMs(since, limitMs);
    // With a callback set, the wait ends when the callback is due, so it runs on time
    // however the bytes trickle in.
    if (whileWaiting_) waitMs = std::min(waitMs, CallbackDueInMs());
    c = '\0';
    const int n = LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_RecvBufferWait, &c, 1, waitMs);
    if (whileWaiting_ && CallbackDueInMs() == 0) {
        const bool goOn = whileWaiting_();
        lastCallback_ = platform::TickCount();
        // Given up for the program's end: the command ends unanswered, as on a closed
        // connection (what arrived with this read is of no use any more).
        if (!goOn) return Received::Closed;
    }
    if (n < 0) return Received::Closed;
    return n > 0 && c != '\0' ? Received::Byte : Received::Nothing;
}

int CommandChannel::CallbackDueInMs() const {
    const uint32_t since = platform::ElapsedMs(lastCallback_);
    const auto interval = static_cast<uint32_t>(waitIntervalMs_);
    return since >= interval ? 0 : static_cast<int>(interval - since);
}

// Reads until an ending matches, the line has been idle for more than timeoutMs, the
// reply is full, or the connection has closed (which ends the command as its time-out
// would, only sooner). The idle time restarts with every byte received.
int CommandChannel::Collect(Collected& reply, int timeoutMs, ReplyEndings& endings, bool retryFirst) {
    uint32_t lastByte = platform::TickCount();
    int matched = NoMatch;
    while (matched == NoMatch) {
        char c;
        const Received received = AwaitByte(c, lastByte, timeoutMs);
        if (received == Received::Closed) break;
        if (received == Received::Nothing) {
            if (IdleLongerThan(lastByte, timeoutMs)) break;
            // Back before the time was up: a zero byte, telnet negotiation only, a
            // library without the waiting receive, or a wait cut short for the callback.
            continue;
        }
        reply.Append(c);
        matched = MatchReplyByte(endings.data(), c, retryFirst);
        lastByte = platform::TickCount();
        if (reply.Full()) break;
    }
    return matched;
}

// The reason follows "ERROR" without a known ending: take what keeps coming until the
// line has been silent for a while.
void CommandChannel::DrainErrorText(Collected& reply) {
    uint32_t lastByte = platform::TickCount();
    while (!reply.Full()) {
        char c;
        const Received received = AwaitByte(c, lastByte, ErrorDrainSilenceMs);
        if (received == Received::Byte) {
            reply.Append(c);
            lastByte = platform::TickCount();
        } else if (received == Received::Closed || IdleLongerThan(lastByte, ErrorDrainSilenceMs)) {
            break;
        }
    }
}

// What both forms share before anything is sent. False: do not send.
bool CommandChannel::Prepare(const char* command, int maxLength, ReplyEndings& endings) {
    if (WizardState.NoDeviceMode) return false;
    if (command == nullptr) return false;
    reply_[0] = '\0';
    ResetMatchPositions(endings);
    return std::strlen(command) <= static_cast<size_t>(maxLength) && IsSingleLine(command);
}

int MatchReplyByte(ReplyPattern* patterns, char c, bool retryFirst) {
    int candidate = NoMatch;
    int candidateLength = 0;
    for (int i = 0; patterns[i].Text[0] != '\0'; ++i) {
        ReplyPattern& p = patterns[i];
        if (p.Text[p.MatchPos] == c) {
            ++p.MatchPos;
        } else {
            p.MatchPos = (retryFirst && p.Text[0] == c) ? 1 : 0;
        }
        if (p.Text[p.MatchPos] != '\0') continue;
        if (candidate == NoMatch || p.MatchPos > candidateLength) {
            candidate = i;
            candidateLength = p.MatchPos;
        }
        p.MatchPos = 0;
    }
    return candidate;
}

int CommandChannel::SendShellCommand(const char* command, int timeoutMs) {
    if (!Prepare(command, MaxShellCommandLength, shell_)) return NoMatch;
    platform::SleepMs(CommandPauseMs);
    char line[ShellLineSize];
    std::snprintf(line, sizeof line, "%s\r", command);
    if (!SendLine(line)) return NoMatch;

    Collected collected{reply_, ReplyBufferSize};
    int matched = Collect(collected, timeoutMs, shell_, true);
    if (matched != NoMatch && std::strcmp(shell_[static_cast<size_t>(matched)].Text, "ERROR") == 0)
        DrainErrorText(collected);
    LogReply(reply_);
    return matched;
}

int CommandChannel::SendAtCommand(const char* command, int timeoutMs) {
    if (!Prepare(command, MaxAtCommandLength, modem_)) return NoMatch;
    platform::SleepMs(CommandPauseMs);
    char line[AtLineSize];
    std::snprintf(line, sizeof line, "AT%s\r", command);
    if (!SendLine(line)) return NoMatch;

    Collected collected{reply_, ReplyBufferSize};
    int matched = Collect(collected, timeoutMs, modem_, false);
    // The clean form is never longer than the reply, so it fits where the reply was.
    std::snprintf(reply_, sizeof reply_, "%s", CleanAtReply(reply_));
    LogReply(reply_);
    return matched;
}
