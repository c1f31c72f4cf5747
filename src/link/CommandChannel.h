// The command channel: one command line to the base's shell (or to its internal modem)
// over the open shell connection, and the base's answer collected byte by byte until a
// known ending arrives, the idle time-out runs out, the reply buffer is full or the
// connection closes. The channel owns its reply endings and the reply it collected;
// the bytes go through the bound device library (link/Binding.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

// No ending stopped the reply (time-out, full buffer, send refused, connection closed).
constexpr int NoMatch = -1;

// Longest command texts the line buffers take ("%s\r" in 640 bytes, "AT%s\r" in 320).
constexpr int MaxShellCommandLength = 638;
constexpr int MaxAtCommandLength = 316;

// Silence that ends the collection of an "ERROR" answer's text.
constexpr int ErrorDrainSilenceMs = 500;
// Pause before every command, giving the base time to settle after the previous one.
constexpr int CommandPauseMs = 50;

constexpr int ReplyBufferSize = 4096;

// One reply ending to watch for; a table ends with an entry whose text is empty.
struct ReplyPattern {
    char Text[320];
    int32_t MatchPos;  // leading characters of Text matched by the latest bytes
};
// Two endings and the empty entry that closes the table.
using ReplyEndings = std::array<ReplyPattern, 3>;

// The endings of the base's shell: its prompt (0, the command was taken) and "ERROR" (1).
ReplyEndings ShellEndings();
// The endings of the internal modem's answers: "OK" (0) and "ERROR" (1), each on a line.
ReplyEndings ModemEndings();
// A table of the given endings (at most two, each shorter than the entry's text).
ReplyEndings MakeEndings(const char* first, const char* second = "");

class CommandChannel {
public:
    // The base's own endings.
    CommandChannel();
    CommandChannel(const ReplyEndings& shell, const ReplyEndings& modem);

    // Sends command + CR and reads the reply. Returns the index of the shell ending that
    // stopped the reply, or NoMatch. A command holding a CR or LF, or longer than the
    // line buffer, is not sent (NoMatch): one call is one command line.
    int SendShellCommand(const char* command, int timeoutMs);
    // Sends "AT" + command + CR and matches the modem's endings; the reply is cleaned of
    // prompt echoes and folded CR pairs before it is kept.
    int SendAtCommand(const char* command, int timeoutMs);

    // The latest command's reply (empty when it was not sent). Kept until the next one.
    const char* Reply() const { return reply_; }

    // Called between the library's reads while a command waits for its reply (and while
    // an "ERROR" text drains), never more than intervalMs after the previous call: the
    // reads are cut short when the callback is due. The window messages of a waiting
    // program are processed here. False gives the command up: it ends unanswered
    // (NoMatch), as on a closed connection. The callback must not send commands on this
    // channel. An empty callback removes it; without one the reads wait as long as the
    // time-out allows.
    void SetWhileWaiting(std::function<bool()> callback, int intervalMs);

private:
    struct Collected;
    enum class Received { Byte, Nothing, Closed };

    bool Prepare(const char* command, int maxLength, ReplyEndings& endings);
    int Collect(Collected& reply, int timeoutMs, ReplyEndings& endings, bool retryFirst);
    void DrainErrorText(Collected& reply);
    // The one place a command waits: one byte, waiting at most until the idle time is
    // longer than limitMs; the while-waiting callback runs here.
    Received AwaitByte(char& c, uint32_t since, int limitMs);
    // Milliseconds until the while-waiting callback is due; 0 when it is.
    int CallbackDueInMs() const;

    ReplyEndings shell_;
    ReplyEndings modem_;
    char reply_[ReplyBufferSize] = {};
    std::function<bool()> whileWaiting_;
    int waitIntervalMs_ = 0;
    uint32_t lastCallback_ = 0;
};

// One step of the reply matching for the received byte c. With retryFirst a byte that
// breaks a partial match is tried again as a first character (shell form); without it,
// it is not (modem form). Returns the completed entry, the longest if several complete
// on c (the earlier between equal lengths), or NoMatch.
int MatchReplyByte(ReplyPattern* patterns, char c, bool retryFirst);
