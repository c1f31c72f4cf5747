#include "link/CommandChannel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "link/Binding.h"
#include "link/LinkHost.h"
#include "link/TextRoutines.h"
#include "platform/Platform.h"
#include "state/ReportLog.h"

namespace {

constexpr int ShellLineSize = MaxShellCommandLength + 2;
constexpr int AtLineSize = MaxAtCommandLength + 4;

enum class Retry { FirstChar, None };

struct Reply {
    char* text;
    int size;
    int stored = 0;

    bool Full() const { return stored >= size - 1; }
    void Append(char c) {
        text[stored++] = c;
        text[stored] = '\0';
    }
};

void ResetMatchPositions(ReplyPattern* patterns) {
    for (ReplyPattern* p = patterns; p->Text[0] != '\0'; ++p) p->MatchPos = 0;
}

enum class Received { Byte, Nothing, Closed };

// One byte from the library, which waits up to waitMs for it when none is there and
// hands it over the moment it is readable. A zero byte counts as nothing. Closed: the
// library has no open connection any more, so nothing will ever come; it says so at
// once, without waiting, and polling on would only burn the processor until the
// time-out.
Received ReceiveByte(char& c, int waitMs) {
    c = '\0';
    const int n = Qln.QlnTelnet_RecvBufferWait(&c, 1, waitMs);
    if (n < 0) return Received::Closed;
    return n > 0 && c != '\0' ? Received::Byte : Received::Nothing;
}

bool IdleLongerThan(uint32_t since, int limitMs) {
    return platform::ElapsedMs(since) > static_cast<uint32_t>(limitMs < 0 ? 0 : limitMs);
}

// How long the library may wait for the next byte: until the idle time is longer than
// limitMs, and not a millisecond more. Waiting there instead of in short slices lets a
// silent base cost one wake-up per time-out rather than one every few milliseconds,
// while the time-out still ends on time; 0 once it has passed.
// A fifth of a second at most, though: in between the application processes its
// messages (LinkHost::WhileWaiting), and the time-out runs on the program's clock while
// the library waits on the system's, which need not run alike (a clock set meanwhile, a
// test's faster clock), so the channel looks at its own clock that often too.
int WaitLeftMs(uint32_t since, int limitMs) {
    constexpr int64_t LongestWaitMs = LinkHost::WhileWaitingEveryMs;
    const int64_t left = int64_t{limitMs < 0 ? 0 : limitMs} + 1 - platform::ElapsedMs(since);
    return left > 0 ? static_cast<int>(std::min(left, LongestWaitMs)) : 0;
}

// Lets the application process its messages when the last time is WhileWaitingEveryMs
// ago: a reply dripping in byte by byte keeps the windows answering as a silent base does.
// False when the application wants the wait given up.
bool KeepResponsive(uint32_t& lastCall) {
    if (platform::ElapsedMs(lastCall) < static_cast<uint32_t>(LinkHost::WhileWaitingEveryMs)) return true;
    const bool goOn = CurrentLinkHost().WhileWaiting();
    lastCall = platform::TickCount();
    return goOn;
}

// The library's wait ends no later than the next call to the application is due, so that
// bytes dripping in cannot stretch the time between two calls.
int WaitUntilDue(int waitMs, uint32_t lastCall) {
    const int64_t due = int64_t{LinkHost::WhileWaitingEveryMs} - platform::ElapsedMs(lastCall);
    return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(waitMs, due)));
}

// Reads until an ending matches, the line has been idle for more than timeoutMs, the
// reply is full, or the connection has closed (which ends the command as its time-out
// would, only sooner). The idle time restarts with every byte received.
int CollectReply(Reply& reply, int timeoutMs, ReplyPattern* patterns, Retry retry) {
    uint32_t lastByte = platform::TickCount();
    uint32_t lastCall = lastByte;
    int matched = NoMatch;
    while (matched == NoMatch) {
        char c;
        if (!KeepResponsive(lastCall)) break;
        const int waitMs = WaitLeftMs(lastByte, timeoutMs);
        const Received received = ReceiveByte(c, waitMs > 0 ? WaitUntilDue(waitMs, lastCall) : 0);
        if (received == Received::Closed) break;
        if (received == Received::Nothing) {
            if (IdleLongerThan(lastByte, timeoutMs)) break;
            // Back before the time was up: a zero byte, telnet negotiation only, or a
            // library without the waiting receive.
            continue;
        }
        reply.Append(c);
        matched = MatchReplyByte(patterns, c, retry == Retry::FirstChar);
        lastByte = platform::TickCount();
        if (reply.Full()) break;
    }
    return matched;
}

// The reason follows "ERROR" without a known ending: take what keeps coming until the
// line has been silent for a while.
void DrainErrorText(Reply& reply) {
    uint32_t lastByte = platform::TickCount();
    uint32_t lastCall = lastByte;
    while (!reply.Full()) {
        char c;
        if (!KeepResponsive(lastCall)) break;
        const int waitMs = WaitLeftMs(lastByte, ErrorDrainSilenceMs);
        const Received received = ReceiveByte(c, waitMs > 0 ? WaitUntilDue(waitMs, lastCall) : 0);
        if (received == Received::Byte) {
            reply.Append(c);
            lastByte = platform::TickCount();
        } else if (received == Received::Closed || IdleLongerThan(lastByte, ErrorDrainSilenceMs)) {
            break;
        }
    }
}

bool IsSingleLine(const char* command) {
    return std::strpbrk(command, "\r\n") == nullptr;
}

bool SendLine(const char* line) {
    return Qln.QlnTelnet_SendBuffer(line, static_cast<int>(std::strlen(line))) > 0;
}

void LogReply(const char* reply) {
    if (WizardState.DebugMode) AppendReport(ReportHeadingReceived, reply);
}

// What both forms share before anything is sent. False: do not send.
bool PrepareCommand(const char* command, int maxLength, char* reply, int replySize,
                    ReplyPattern* patterns) {
    if (WizardState.NoDeviceMode) return false;
    if (reply == nullptr || replySize < 2 || command == nullptr) return false;
    reply[0] = '\0';
    ResetMatchPositions(patterns);
    return std::strlen(command) <= static_cast<size_t>(maxLength) && IsSingleLine(command);
}

void SetPattern(ReplyPattern& entry, const char* text) {
    std::snprintf(entry.Text, sizeof entry.Text, "%s", text);
    entry.MatchPos = 0;
}

}  // namespace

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

int SendShellCommand(const char* command, char* reply, int replySize, int timeoutMs,
                     ReplyPattern* patterns) {
    if (!PrepareCommand(command, MaxShellCommandLength, reply, replySize, patterns))
        return NoMatch;
    platform::SleepMs(CommandPauseMs);
    char line[ShellLineSize];
    std::snprintf(line, sizeof line, "%s\r", command);
    if (!SendLine(line)) return NoMatch;

    Reply collected{reply, replySize};
    int matched = CollectReply(collected, timeoutMs, patterns, Retry::FirstChar);
    if (matched != NoMatch && std::strcmp(patterns[matched].Text, "ERROR") == 0)
        DrainErrorText(collected);
    LogReply(reply);
    return matched;
}

int SendAtCommand(const char* command, char* reply, int replySize, int timeoutMs) {
    ReplyPattern* patterns = WizardState.AtPatterns;
    if (!PrepareCommand(command, MaxAtCommandLength, reply, replySize, patterns))
        return NoMatch;
    platform::SleepMs(CommandPauseMs);
    char line[AtLineSize];
    std::snprintf(line, sizeof line, "AT%s\r", command);
    if (!SendLine(line)) return NoMatch;

    Reply collected{reply, replySize};
    int matched = CollectReply(collected, timeoutMs, patterns, Retry::None);
    // The clean form is never longer than the reply, so it fits where the reply was.
    std::snprintf(reply, static_cast<size_t>(replySize), "%s", CleanAtReply(reply));
    LogReply(reply);
    return matched;
}

void LoadReplyPatterns() {
    SetPattern(WizardState.PromptPatterns[0], "\r\n>");
    SetPattern(WizardState.PromptPatterns[1], "ERROR");
    SetPattern(WizardState.PromptPatterns[2], "");
    SetPattern(WizardState.AtPatterns[0], "\nOK\r");
    SetPattern(WizardState.AtPatterns[1], "\nERROR\r");
    SetPattern(WizardState.AtPatterns[2], "");
}
