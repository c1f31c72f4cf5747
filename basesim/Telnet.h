// The server side of the telnet protocol for one connection: option negotiation and the
// removal of protocol bytes from what the client sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace basesim {

namespace telnet {
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250;
constexpr uint8_t GA = 249, EL = 248, EC = 247, AYT = 246, SE = 240;
constexpr uint8_t OPT_ECHO = 1, OPT_SGA = 3;
// What an erase-character and an erase-line command become in the data stream, so that
// the line editor treats them like the keys that usually send them.
constexpr char kEraseChar = 0x7f;
constexpr char kEraseLine = 0x15;
}  // namespace telnet

class TelnetServer {
public:
    // The offer sent on connect: WILL ECHO and WILL SUPPRESS-GO-AHEAD.
    std::string Greeting();

    // Consumes bytes from the client. Data bytes (0xFF un-doubled) are appended to data;
    // answers to the client's option requests are appended to replies.
    void Feed(std::string_view bytes, std::string& data, std::string& replies);

    // Whether this side echoes: true while our ECHO offer stands or was accepted.
    bool Echoing() const { return local_[telnet::OPT_ECHO] != Option::No; }

private:
    enum class Option : uint8_t { No, WantYes, Yes };
    enum class Stage : uint8_t { Data, Command, OptionCode, Sub, SubCommand };

    void HandleCommand(uint8_t b, std::string& data, std::string& replies);
    void HandleOption(uint8_t verb, uint8_t option, std::string& replies);
    void Reply(uint8_t verb, uint8_t option, std::string& replies);
    void Refuse(uint8_t verb, uint8_t option, std::string& replies);

    std::array<Option, 256> local_{};   // options this side performs (ECHO, SGA)
    std::array<Option, 256> remote_{};  // options the client performs
    std::array<uint8_t, 256> refusals_{};
    Stage stage_ = Stage::Data;
    uint8_t verb_ = 0;
    size_t subLength_ = 0;
};

// Doubles every 0xFF so that data bytes are never taken for a telnet command.
std::string EscapeIac(std::string_view data);

}  // namespace basesim
