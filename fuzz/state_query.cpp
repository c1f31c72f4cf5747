// The device state query (QueryDeviceState) reading the base's answers, over the link
// tests' fake device library (tests/link/FakeBase): no sockets, a clock that moves only
// when the query waits.
// Input: a byte of start-up choices (bit 0 also read the name, bits 1-2 and 3-4 the
// base-type and modem-type overrides), then the answers to the commands in the order
// they are sent, separated by NUL bytes (the channel drops NULs, so none is lost). A
// 0x01 byte inside an answer is a pause of 4 s before the bytes after it, longer than
// a modem command waits. After its answer the line stays silent and then closes, so
// a command without an ending fails at once.
// Checked: the text fields stay terminated; a query that succeeds has sent every
// command.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FakeBase.h"
#include "FuzzSupport.h"
#include "link/CommandChannel.h"
#include "link/DeviceStateQuery.h"
#include "state/WizardState.h"

namespace {

constexpr char PauseMark = '\x01';
constexpr uint32_t PauseMs = 4000;
// "show sys", "show status device", "show pppoe hub", "AT~I98", "AT~I99", "".
constexpr size_t QueryCommands = 6;

std::vector<std::string> answers;
size_t answered = 0;

// The next answer as the fake library delivers it: pieces after their pauses.
fake::Script NextAnswer(const std::string&) {
    fake::Script script;
    if (answered >= answers.size()) return script;
    uint32_t gap = 0;
    for (const std::string& piece : fuzz::Split(answers[answered++], PauseMark)) {
        if (piece.empty()) {
            gap += PauseMs;
            continue;
        }
        script.push_back({gap, piece});
        gap = PauseMs;
    }
    return script;
}

int32_t OverrideOf(unsigned bits) { return bits == 3 ? -1 : static_cast<int32_t>(bits); }

template <size_t N>
bool Terminated(const char (&text)[N]) {
    return std::memchr(text, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choices = data[0];
    answers = fuzz::Split(fuzz::AsText(data + 1, size - 1), '\0');
    answered = 0;

    fake::Install();
    WizardState.BaseTypeOverride = OverrideOf((choices >> 1) & 3);
    WizardState.ModemTypeOverride = OverrideOf((choices >> 3) & 3);
    fake::SetResponder(NextAnswer);
    fake::CloseConnection();

    CommandChannel channel;
    BaseState state;
    const bool result = QueryDeviceState(channel, (choices & 1) != 0, state);
    FUZZ_CHECK(Terminated(state.DeviceName));
    FUZZ_CHECK(Terminated(state.ModemId));
    FUZZ_CHECK(::strnlen(channel.Reply(), ReplyBufferSize) < static_cast<size_t>(ReplyBufferSize));
    if (result) FUZZ_CHECK(fake::SentLines().size() == QueryCommands);

    fake::Uninstall();
    return 0;
}
