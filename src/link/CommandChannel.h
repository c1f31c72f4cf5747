// The command channel: one command line to the base's shell (or to its internal modem)
// over the open shell connection, and the base's answer collected byte by byte until a
// known ending arrives, the idle time-out runs out, the reply buffer is full or the
// connection closes.
#pragma once

#include "state/WizardState.h"

// No pattern ended the reply (time-out, full buffer, send refused, connection closed).
constexpr int NoMatch = -1;

// Longest command texts the line buffers take ("%s\r" in 640 bytes, "AT%s\r" in 320).
constexpr int MaxShellCommandLength = 638;
constexpr int MaxAtCommandLength = 316;

// Silence that ends the collection of an "ERROR" answer's text.
constexpr int ErrorDrainSilenceMs = 500;
// Pause before every command, giving the base time to settle after the previous one.
constexpr int CommandPauseMs = 50;

// Sends command + CR and reads the reply into reply (replySize bytes, terminated).
// Returns the index in patterns of the ending that stopped the reply, or NoMatch.
// A command holding a CR or LF, or longer than the line buffer, is not sent (NoMatch):
// one call is one command line.
int SendShellCommand(const char* command, char* reply, int replySize, int timeoutMs,
                     ReplyPattern* patterns);
// Sends "AT" + command + CR and matches against WizardState.AtPatterns; the reply is
// cleaned of prompt echoes and folded CR pairs before it is returned.
int SendAtCommand(const char* command, char* reply, int replySize, int timeoutMs);

// Fills WizardState.PromptPatterns and WizardState.AtPatterns (start-up).
void LoadReplyPatterns();

// One step of the reply matching for the received byte c. With retryFirst a byte that
// breaks a partial match is tried again as a first character (shell form); without it,
// it is not (modem form). Returns the completed entry, the longest if several complete
// on c (the earlier between equal lengths), or NoMatch.
int MatchReplyByte(ReplyPattern* patterns, char c, bool retryFirst);
