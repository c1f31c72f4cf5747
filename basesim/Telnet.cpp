#include "Telnet.h"

namespace basesim {
namespace {

using namespace telnet;

// A subnegotiation longer than this is taken as garbage rather than swallowing the
// rest of the session while waiting for an IAC SE that never comes.
constexpr size_t kMaxSubnegotiation = 1024;
// A client that keeps asking for an option we refuse gets this many answers; after that
// it is ignored, so a broken peer cannot keep us in a negotiation loop.
constexpr uint8_t kMaxRefusals = 3;

bool WeSupportLocally(uint8_t option) { return option == OPT_ECHO || option == OPT_SGA; }
bool WeAcceptRemotely(uint8_t option) { return option == OPT_SGA; }

}  // namespace

std::string TelnetServer::Greeting() {
    std::string out;
    for (uint8_t option : {OPT_ECHO, OPT_SGA}) {
        local_[option] = Option::WantYes;
        Reply(WILL, option, out);
    }
    return out;
}

void TelnetServer::Feed(std::string_view bytes, std::string& data, std::string& replies) {
    for (unsigned char b : bytes) {
        switch (stage_) {
        case Stage::Data:
            if (b == IAC) stage_ = Stage::Command;
            else data += static_cast<char>(b);
            break;
        case Stage::Command:
            HandleCommand(b, data, replies);
            break;
        case Stage::OptionCode:
            HandleOption(verb_, b, replies);
            stage_ = Stage::Data;
            break;
        case Stage::Sub:
            if (b == IAC) stage_ = Stage::SubCommand;
            else if (++subLength_ > kMaxSubnegotiation) stage_ = Stage::Data;
            break;
        case Stage::SubCommand:
            // IAC SE ends it; IAC IAC is a data byte inside it. We asked for no
            // subnegotiation, so the contents are dropped either way.
            stage_ = b == SE ? Stage::Data : Stage::Sub;
            break;
        }
    }
}

void TelnetServer::HandleCommand(uint8_t b, std::string& data, std::string& replies) {
    stage_ = Stage::Data;
    if (b == IAC) {
        data += static_cast<char>(IAC);
    } else if (b == WILL || b == WONT || b == DO || b == DONT) {
        verb_ = b;
        stage_ = Stage::OptionCode;
    } else if (b == SB) {
        subLength_ = 0;
        stage_ = Stage::Sub;
    } else if (b == EC) {
        data += kEraseChar;
    } else if (b == EL) {
        data += kEraseLine;
    } else if (b == AYT) {
        replies += "\r\n[Yes]\r\n";
    }
    // NOP, DM, BRK, IP, AO, GA and a stray SE carry nothing for a line shell.
}

void TelnetServer::HandleOption(uint8_t verb, uint8_t option, std::string& replies) {
    switch (verb) {
    case DO:
        if (!WeSupportLocally(option)) Refuse(WONT, option, replies);
        else if (local_[option] == Option::No) Reply(WILL, option, replies);
        // else: the answer to our offer, or already on; either way no reply
        if (WeSupportLocally(option)) local_[option] = Option::Yes;
        break;
    case DONT:
        // Refusing our pending offer needs no answer; switching off an agreed option does.
        if (local_[option] == Option::Yes) Reply(WONT, option, replies);
        local_[option] = Option::No;
        break;
    case WILL:
        if (!WeAcceptRemotely(option)) {
            if (remote_[option] == Option::No) Refuse(DONT, option, replies);
        } else if (remote_[option] == Option::No) {
            remote_[option] = Option::Yes;
            Reply(DO, option, replies);
        }
        break;
    case WONT:
        if (remote_[option] == Option::Yes) Reply(DONT, option, replies);
        remote_[option] = Option::No;
        break;
    }
}

void TelnetServer::Reply(uint8_t verb, uint8_t option, std::string& replies) {
    replies += static_cast<char>(IAC);
    replies += static_cast<char>(verb);
    replies += static_cast<char>(option);
}

void TelnetServer::Refuse(uint8_t verb, uint8_t option, std::string& replies) {
    if (refusals_[option] >= kMaxRefusals) return;
    ++refusals_[option];
    Reply(verb, option, replies);
}

std::string EscapeIac(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (char c : data) {
        out += c;
        if (static_cast<unsigned char>(c) == IAC) out += c;
    }
    return out;
}

}  // namespace basesim
