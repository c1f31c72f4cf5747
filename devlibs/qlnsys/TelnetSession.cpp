/*
 * Runs a telnet connection as a buffered byte stream. Socket bytes pass through Pump and the
 * decoder into pending_, which Login empties into the login exchange and Receive later hands to
 * the caller; pendingPos_ marks how far it has been read. Outgoing bytes leave through SendRaw.
 * Once Pump finds the connection closed, peerClosed_ stays set until Close, so Open begins with
 * Close to clear it along with the buffer and the decoder.
 */
#include "TelnetSession.h"

#include <algorithm>
#include <cstring>

#include "DeviceLibraries.h"
#include "LoginExchange.h"
#include "platform/Platform.h"

namespace qlnsys {

namespace {

constexpr int kChunk = 4096;
constexpr int kLoginPollMs = 50;

}  // namespace

int TelnetSession::Open(const std::string& address, uint16_t port, const std::string& id,
                        const std::string& password, const SessionTimeouts& timeouts) {
    Close();
    trace_.Line("connect " + address + ":" + std::to_string(port));
    if (!socket_.Connect(address.c_str(), port, timeouts.connectMs)) {
        trace_.Line("connect failed");
        return QLN_CONNECT_UNREACHABLE;
    }
    const int result = Login(id, password, timeouts.loginMs);
    // A connection that did not reach the shell prompt is dropped, so its socket and buffered
    // bytes cannot pass for a usable session.
    if (result != QLN_CONNECT_OK) Close();
    return result;
}

// Alternates between feeding new output to the exchange and pumping for more. What has arrived is
// judged before the clock, so a prompt received in the last poll still counts.
int TelnetSession::Login(const std::string& id, const std::string& password, int loginMs) {
    LoginExchange login;
    const uint32_t start = platform::TickCount();
    LoginExchange::Step step = LoginExchange::Step::Waiting;
    for (;;) {
        std::string output = pending_.substr(pendingPos_);
        pending_.clear();
        pendingPos_ = 0;
        step = login.Next(output);
        // One piece of output may call for several answers, so the exchange is asked again with
        // empty input until it wants nothing sent.
        while (step == LoginExchange::Step::SendId || step == LoginExchange::Step::SendPassword) {
            const bool isId = step == LoginExchange::Step::SendId;
            trace_.Line(isId ? "login: sending account ID" : "login: sending password (not traced)");
            // Goes straight to SendRaw, because Send would first hand the bytes, password
            // included, to the trace.
            if (!SendRaw(EncodeForWire((isId ? id : password) + "\r"))) return QLN_CONNECT_PROTOCOL;
            step = login.Next({});
        }
        if (step == LoginExchange::Step::LoggedIn) {
            pending_ = login.TakeRemainder();
            trace_.Line("login: shell prompt reached");
            return QLN_CONNECT_OK;
        }
        if (step == LoginExchange::Step::Refused) {
            trace_.Line("login: refused by the base");
            return QLN_CONNECT_REFUSED;
        }
        // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 gives
        // 32.
        const uint32_t elapsed = platform::TickCount() - start;
        if (elapsed >= static_cast<uint32_t>(loginMs)) {
            trace_.Line("login: no answer in time");
            return QLN_CONNECT_TIMEOUT;
        }
        // With 10000 ms allowed and 9980 elapsed the wait is 20, not 50.
        const Pumped pumped = Pump(std::min<int>(kLoginPollMs, loginMs - static_cast<int>(elapsed)));
        if (pumped == Pumped::Closed && pendingPos_ >= pending_.size()) {
            // The base hangs up on an account it does not take.
            trace_.Line("login: connection closed by the base");
            return QLN_CONNECT_REFUSED;
        }
    }
}

void TelnetSession::Close() {
    if (socket_.IsOpen()) trace_.Line("disconnect");
    socket_.Close();
    decoder_.Reset();
    pending_.clear();
    pendingPos_ = 0;
    peerClosed_ = false;
}

bool TelnetSession::SendRaw(std::string_view wire) {
    if (!socket_.SendAll(wire)) {
        trace_.Line("send failed");
        return false;
    }
    return true;
}

int TelnetSession::Send(std::string_view bytes) {
    if (!socket_.IsOpen() || peerClosed_) return -1;
    trace_.SentData(bytes);
    // Success reports the caller's byte count, whatever the encoded length.
    return SendRaw(EncodeForWire(bytes)) ? static_cast<int>(bytes.size()) : -1;
}

TelnetSession::Pumped TelnetSession::Pump(int waitMs) {
    if (peerClosed_ || !socket_.IsOpen()) return Pumped::Closed;
    const auto wait = socket_.WaitReadable(waitMs);
    if (wait == devlibs::TcpSocket::Wait::TimedOut) return Pumped::Nothing;
    char chunk[kChunk];
    // A wait that ends neither ready nor timed out becomes -1 and is handled as a closed
    // connection.
    const int n = (wait == devlibs::TcpSocket::Wait::Ready) ? socket_.Receive(chunk, kChunk) : -1;
    if (n <= 0) {
        peerClosed_ = true;
        trace_.Line("connection closed by the base");
        return Pumped::Closed;
    }
    trace_.ReceivedData(static_cast<std::size_t>(n));
    // Keep the unread part compact: the reader takes bytes one at a time.
    if (pendingPos_ > 0 && pendingPos_ >= pending_.size() / 2) {
        // With 100 bytes held and 50 read, the other 50 move to the front; with 49 read nothing
        // moves yet.
        pending_.erase(0, pendingPos_);
        pendingPos_ = 0;
    }
    std::string replies;
    // Taken after the compaction, so growth means decoded bytes; a read of nothing but protocol
    // bytes reports Nothing.
    const std::size_t before = pending_.size();
    decoder_.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), &pending_, &replies);
    // The data already received stays usable; a base that misses our option answers
    // may stall later, which the trace then explains.
    if (!replies.empty() && !SendRaw(replies)) trace_.Line("option negotiation reply not sent");
    return pending_.size() > before ? Pumped::Data : Pumped::Nothing;
}

int TelnetSession::Receive(char* buf, int len, int waitMs) {
    if (buf == nullptr || len <= 0) return -1;
    // Buffered bytes go out first, without waiting and even after a hang-up. With 10 unread and
    // len 4, three calls give 4, 4 and 2, and the next one pumps.
    if (pendingPos_ >= pending_.size()) {
        if (!socket_.IsOpen()) return -1;
        if (Pump(waitMs) == Pumped::Closed) return -1;
    }
    const std::size_t available = pending_.size() - pendingPos_;
    const std::size_t take = std::min(available, static_cast<std::size_t>(len));
    std::memcpy(buf, pending_.data() + pendingPos_, take);
    pendingPos_ += take;
    return static_cast<int>(take);
}

}  // namespace qlnsys
