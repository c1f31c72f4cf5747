// A small blocking-with-time-outs TCP socket for the run-time libraries and their tests.
// IPv4 only: the base is reached at a dotted IPv4 address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace devlibs {

class TcpSocket {
public:
    enum class Wait { Ready, TimedOut, Failed };

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;

    // Connects to address:port within timeoutMs. False when refused, unreachable or late.
    bool Connect(const char* address, uint16_t port, int timeoutMs);
    bool IsOpen() const { return handle_ != kInvalid; }
    void Close();

    // Waits up to timeoutMs for bytes (or the peer's close) to be readable.
    Wait WaitReadable(int timeoutMs);
    // Bytes read (> 0), 0 when the peer closed, -1 on error or when nothing is waiting.
    int Receive(char* buf, int len);
    // Sends every byte, waiting up to timeoutMs for room. False on failure.
    bool SendAll(std::string_view bytes, int timeoutMs = 5000);

    // Server side, for tests and the simulator's peers: listens on address with an
    // ephemeral port when port is 0.
    bool Listen(const char* address, uint16_t port);
    uint16_t LocalPort() const;
    // Accepts one connection within timeoutMs; an invalid socket when none came.
    TcpSocket Accept(int timeoutMs);

private:
#ifdef _WIN32
    using Handle = uintptr_t;
    static constexpr Handle kInvalid = ~static_cast<uintptr_t>(0);
#else
    using Handle = int;
    static constexpr Handle kInvalid = -1;
#endif
    explicit TcpSocket(Handle h) : handle_(h) {}
    Handle handle_ = kInvalid;
};

// True when text is a dotted IPv4 address ("192.0.2.1").
bool IsDottedIPv4(const char* text);

// True when the system's TCP/IP stack lets us make a socket.
bool IsTcpIpUsable();

// The index-th IPv4 address of this PC's adapters (loopback skipped), dotted.
bool AdapterAddress(int index, std::string* out);

}  // namespace devlibs
