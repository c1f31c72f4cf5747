// In-process stand-ins for the device libraries, for the link's unit tests: a fake
// clock that only moves when the code under test sleeps or polls an empty line, and a
// scripted byte source that hands out bytes at given idle gaps. No sockets, no sleeps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fake {

// Bytes that arrive after `gapMs` of silence (counted from the send or from the previous
// chunk's last byte), then back to back.
struct Chunk {
    uint32_t gapMs;
    std::string bytes;
};
using Script = std::vector<Chunk>;

// Each empty plain receive costs this much fake time, as the real library waits briefly;
// the waiting receive waits as long as it is asked to, or until the next chunk is due.
constexpr uint32_t EmptyPollMs = 1;

uint32_t Now();
void SetNow(uint32_t ms);

// Installs the fake clock and the fake device entries (and fresh WizardState with the
// reply patterns loaded); Uninstall puts the real clock and unbound entries back.
void Install();
void Uninstall();

// Queues a script to be delivered after the next send (or at once, if already sent).
void QueueReply(const Script& script);
// Answers every sent line by the function's script (the fake base's shell).
using Responder = std::function<Script(const std::string& line)>;
void SetResponder(Responder responder);
// Once the scripted bytes are read, receive reports a closed connection (-1), at the
// cost of one empty poll each time, as the real library does without waiting.
void CloseConnection();
// How often receive has reported the closed connection.
int ClosedReceives();
// How often the waiting receive gave up with nothing.
int EmptyWaits();
// Result of QlnTelnet_SendBuffer; by default the number of bytes taken.
void SetSendResult(int result);

const std::vector<std::string>& SentLines();
uint32_t LastSendTime();
// Bytes scripted but not yet read.
size_t PendingBytes();

}  // namespace fake
