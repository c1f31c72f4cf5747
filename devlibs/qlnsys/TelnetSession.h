// One telnet connection to the base's shell: connect, log in, then carry the shell's
// bytes both ways with the protocol taken care of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DebugTrace.h"
#include "TelnetCodec.h"
#include "common/Socket.h"

namespace qlnsys {

struct SessionTimeouts {
    int connectMs = 5000;  // TCP connect
    int loginMs = 10000;   // from connect to the shell prompt
};

class TelnetSession {
public:
    explicit TelnetSession(const DebugTrace& trace) : trace_(trace) {}

    // QLN_CONNECT_* of DeviceLibraries.h. Any open connection is closed first.
    int Open(const std::string& address, uint16_t port, const std::string& id, const std::string& password,
             const SessionTimeouts& timeouts);
    void Close();
    bool IsOpen() const { return socket_.IsOpen(); }

    // len, or -1 when not open or the send failed.
    int Send(std::string_view bytes);
    // Shell bytes into buf (at most len); 0 when none arrived within waitMs; -1 when the
    // connection is closed and everything it delivered has been read.
    int Receive(char* buf, int len, int waitMs);

private:
    enum class Pumped { Data, Nothing, Closed };
    // One read from the socket (waiting up to waitMs) through the decoder.
    Pumped Pump(int waitMs);
    int Login(const std::string& id, const std::string& password, int loginMs);
    bool SendRaw(std::string_view wire);

    const DebugTrace& trace_;
    devlibs::TcpSocket socket_;
    TelnetDecoder decoder_;
    std::string pending_;       // decoded shell output not yet read
    std::size_t pendingPos_ = 0;
    bool peerClosed_ = false;
};

}  // namespace qlnsys
