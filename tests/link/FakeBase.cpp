/*
 * Plays the device library's send and receive on a clock that moves only when the code sleeps or
 * waits for bytes. Send records the line and queues the responder's chunks; the receives hand them
 * out byte by byte once each chunk's gap has passed. This state is shared by the whole program, so
 * a test calls Install before it scripts anything.
 */
#include "FakeBase.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "link/Binding.h"
#include "link/Transport.h"
#include "platform/Platform.h"
#include "state/WizardState.h"

namespace fake {
namespace {

uint32_t clock = 0;
std::deque<Chunk> pending;
size_t offset = 0;          // bytes of pending.front() already delivered
uint32_t readyAt = 0;       // when pending.front() may start
std::vector<std::string> sent;
uint32_t lastSend = 0;
std::optional<int> sendResult;
Responder responder;
bool closed = false;
int closedReceives = 0;
int emptyWaits = 0;

uint32_t Tick() { return clock; }
void Sleep(uint32_t ms) { clock += ms; }

// Starts the front chunk's gap at the current time: at clock 1000 a gap of 5 makes it due at 1005.
// A partly read chunk keeps its time.
void Arm() {
    if (!pending.empty() && offset == 0) readyAt = clock + pending.front().gapMs;
}

int DEVLIB_CALL Send(const char* bytes, int len) {
    // A forced result comes before everything else: the line is not recorded and nothing is
    // answered.
    if (sendResult) return *sendResult;
    std::string line(bytes, static_cast<size_t>(len));
    sent.push_back(line);
    lastSend = clock;
    if (responder) {
        for (const Chunk& c : responder(line)) pending.push_back(c);
    }
    Arm();
    return len;
}

int DEVLIB_CALL Recv(char* buf, int len) {
    if (len < 1) return 0;
    if (pending.empty() && closed) {
        ++closedReceives;
        clock += EmptyPollMs;
        return -1;
    }
    // The signed difference keeps the comparison right when the clock wraps past its 32-bit end.
    if (pending.empty() || static_cast<int32_t>(clock - readyAt) < 0) {
        clock += EmptyPollMs;
        return 0;
    }
    buf[0] = pending.front().bytes[offset++];
    if (offset == pending.front().bytes.size()) {
        pending.pop_front();
        offset = 0;
        Arm();
    }
    return 1;
}

// The library's waiting receive: when nothing is due it waits until the next chunk is
// due, if that falls within waitMs, and delivers it; otherwise it gives up after waitMs
// (at least one empty poll's time, so a caller that asks for no wait still moves on).
int DEVLIB_CALL RecvWait(char* buf, int len, int waitMs) {
    const uint32_t wait = static_cast<uint32_t>(std::max(waitMs, 0));
    const bool due = !pending.empty() && static_cast<int32_t>(clock - readyAt) >= 0;
    if (len >= 1 && !due && !(pending.empty() && closed)) {
        // Strictly less: with 5 ms to go, a wait of 5 gives up and a wait of 6 delivers.
        if (!pending.empty() && readyAt - clock < wait) {
            clock = readyAt;
        } else {
            ++emptyWaits;
            clock += std::max(wait, EmptyPollMs);
            return 0;
        }
    }
    return Recv(buf, len);
}

}  // namespace

uint32_t Now() { return clock; }
void SetNow(uint32_t ms) { clock = ms; }

void Install() {
    ResetWizardState();
    clock = 1000;
    pending.clear();
    offset = 0;
    sent.clear();
    sendResult.reset();
    responder = nullptr;
    closed = false;
    closedReceives = 0;
    emptyWaits = 0;
    platform::SetClockForTesting(Tick, Sleep);
    // Replaces the whole table, so a test's own entries must be set after Install.
    LinkTransport().DeviceEntriesForTesting() = UnboundDeviceEntries();
    LinkTransport().DeviceEntriesForTesting().QlnTelnet_SendBuffer = Send;
    LinkTransport().DeviceEntriesForTesting().QlnTelnet_RecvBuffer = Recv;
    LinkTransport().DeviceEntriesForTesting().QlnTelnet_RecvBufferWait = RecvWait;
}

void Uninstall() {
    platform::SetClockForTesting(nullptr, nullptr);
    LinkTransport().DeviceEntriesForTesting() = UnboundDeviceEntries();
    LinkTransport().StatusEntriesForTesting() = UnboundStatusEntries();
    responder = nullptr;
}

void QueueReply(const Script& script) {
    bool wasEmpty = pending.empty();
    for (const Chunk& c : script) pending.push_back(c);
    // Arming again behind a waiting chunk would restart that chunk's gap.
    if (wasEmpty) Arm();
}

void SetResponder(Responder r) { responder = std::move(r); }
void SetSendResult(int result) { sendResult = result; }
void CloseConnection() { closed = true; }
int ClosedReceives() { return closedReceives; }
int EmptyWaits() { return emptyWaits; }
const std::vector<std::string>& SentLines() { return sent; }
uint32_t LastSendTime() { return lastSend; }

size_t PendingBytes() {
    size_t n = 0;
    for (const Chunk& c : pending) n += c.bytes.size();
    // The front chunk was counted whole; with 3 of its 10 bytes read, 7 remain.
    return n - offset;
}

}  // namespace fake
