/*
 * Separates a telnet byte stream into shell data and option negotiation, and encodes outgoing
 * data. Feed runs a state machine one byte at a time and keeps its state between calls, so a
 * command split across two reads is still recognised. Completed option requests go to Negotiate,
 * which appends answers to replies for the caller to send. EncodeForWire keeps no state.
 */
#include "TelnetCodec.h"

namespace qlnsys {

using namespace telnet;

namespace {

bool WeLetServer(unsigned char option) { return option == ECHO || option == SUPPRESS_GO_AHEAD; }
bool WeDo(unsigned char option) { return option == SUPPRESS_GO_AHEAD; }

constexpr uint8_t kMaxRefusals = 3;

void Answer(std::string* replies, unsigned char verb, unsigned char option) {
    const char bytes[] = {static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
    replies->append(bytes, sizeof bytes);
}

void Refuse(std::string* replies, uint8_t* count, unsigned char verb, unsigned char option) {
    // The count is kept per option and direction, so the fourth refused request for the same
    // option gets no answer while other options still do.
    if (*count >= kMaxRefusals) return;
    ++*count;
    Answer(replies, verb, option);
}

}  // namespace

void TelnetDecoder::Feed(std::string_view chunk, std::string* data, std::string* replies) {
    for (const char ch : chunk) {
        const auto c = static_cast<unsigned char>(ch);
        switch (state_) {
        case State::AfterCr:
            // The carriage return itself was already delivered. Any byte but NUL is handled as
            // ordinary data by falling through, so CR LF arrives whole and an IAC right after CR
            // still starts a command.
            state_ = State::Data;
            if (c == 0) break;  // CR NUL is a bare carriage return
            [[fallthrough]];
        case State::Data:
            if (c == IAC) {
                state_ = State::Iac;
            } else {
                data->push_back(ch);
                if (c == '\r') state_ = State::AfterCr;
            }
            break;
        case State::Iac:
            if (c == IAC) {
                data->push_back(ch);
                state_ = State::Data;
            } else if (c >= WILL) {
                verb_ = c;
                state_ = State::Option;
            } else if (c == SB) {
                state_ = State::Sub;
            } else {
                state_ = State::Data;  // NOP, GA, DM, AYT...: nothing for the reader
            }
            break;
        case State::Option:
            Negotiate(verb_, c, replies);
            state_ = State::Data;
            break;
        case State::Sub:
            // Subnegotiation content is dropped; only IAC matters, as it may introduce the end.
            if (c == IAC) state_ = State::SubIac;
            break;
        case State::SubIac:
            // IAC SE ends the subnegotiation; IAC IAC is a data byte inside it.
            state_ = (c == SE) ? State::Data : State::Sub;
            break;
        }
    }
}

void TelnetDecoder::Negotiate(unsigned char verb, unsigned char option, std::string* replies) {
    switch (verb) {
    case WILL:
        if (!WeLetServer(option)) {
            Refuse(replies, &refusedRemote_[option], DONT, option);
        } else if (!remote_[option]) {
            remote_[option] = true;
            Answer(replies, DO, option);
        }
        break;
    case WONT:
        // A WONT for an option that is already off gets no answer, and DONT below works the same
        // way. Answering would break the rule that only changes are acknowledged.
        if (remote_[option]) {
            remote_[option] = false;
            Answer(replies, DONT, option);
        }
        break;
    case DO:
        if (!WeDo(option)) {
            Refuse(replies, &refusedLocal_[option], WONT, option);
        } else if (!local_[option]) {
            local_[option] = true;
            Answer(replies, WILL, option);
        }
        break;
    case DONT:
        if (local_[option]) {
            local_[option] = false;
            Answer(replies, WONT, option);
        }
        break;
    default:
        break;
    }
}

std::string EncodeForWire(std::string_view bytes) {
    std::string wire;
    wire.reserve(bytes.size() + 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        wire.push_back(c);
        if (static_cast<unsigned char>(c) == IAC) {
            wire.push_back(c);
        } else if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
            wire.push_back('\0');
        }
    }
    return wire;
}

}  // namespace qlnsys
