// The telnet protocol at the byte level: what the client reads out of the server's
// stream (commands and option negotiation removed, answers to the server collected) and
// how the client's data goes on the wire. No sockets here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlnsys {

namespace telnet {
inline constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251;
inline constexpr unsigned char SB = 250, SE = 240;
inline constexpr unsigned char ECHO = 1, SUPPRESS_GO_AHEAD = 3;
}  // namespace telnet

// Reads the server's stream. The client lets the server echo and suppress go-ahead, and
// itself agrees to suppress go-ahead (it never sends one); every other option is refused.
// Replies are sent only when an option's state changes, so a server repeating itself
// cannot start a negotiation loop.
class TelnetDecoder {
public:
    // Appends the data bytes of chunk to data and the negotiation answers to replies.
    void Feed(std::string_view chunk, std::string* data, std::string* replies);
    void Reset() { *this = TelnetDecoder(); }

    bool ServerEchoes() const { return remote_[telnet::ECHO]; }

private:
    enum class State : uint8_t { Data, Iac, Option, Sub, SubIac, AfterCr };
    void Negotiate(unsigned char verb, unsigned char option, std::string* replies);

    State state_ = State::Data;
    unsigned char verb_ = 0;
    std::array<bool, 256> remote_{};  // options the server has on (WILL accepted)
    std::array<bool, 256> local_{};   // options we have on (DO accepted)
    // Refusals are not changes of state; a server that keeps asking gets a few answers
    // and then silence, so a faulty peer cannot keep both sides busy.
    std::array<uint8_t, 256> refusedRemote_{};
    std::array<uint8_t, 256> refusedLocal_{};
};

// The client's bytes as they go on the wire: 0xFF doubled, and a carriage return not
// followed by a line feed sent as CR NUL, as the network virtual terminal requires.
std::string EncodeForWire(std::string_view bytes);

}  // namespace qlnsys
