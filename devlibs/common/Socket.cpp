/*
 * Opens, uses and closes IPv4 TCP connections on Winsock or POSIX sockets, with the platform
 * differences kept in small helpers such as PollOne and FinishConnect. A client calls Connect,
 * then SendAll, and WaitReadable ahead of Receive; a server calls Listen, reads the chosen port
 * with LocalPort, and gets a separate TcpSocket from Accept. Each TcpSocket owns one handle, with
 * kInvalid meaning closed, and a failed Connect or Listen leaves it closed. The free functions at
 * the end work without a TcpSocket.
 */
#include "Socket.h"

#include <cstring>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <vector>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace devlibs {

namespace {

#ifdef _WIN32
// Winsock needs one start-up per process; the count is kept by the system, and a
// library that is unloaded without cleanup leaks nothing that matters.
bool StartNetworking() {
    // The static initialiser runs once, even with several threads calling. A failed start-up is
    // remembered too, so later calls return false without trying again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
// Reads the error of the last socket call, so it must be asked before another call can overwrite
// that code.
bool WouldBlock() {
    const int e = WSAGetLastError();
    return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS;
}
void CloseHandle_(uintptr_t h) { closesocket(static_cast<SOCKET>(h)); }
bool SetNonBlocking(uintptr_t h) {
    u_long on = 1;
    return ioctlsocket(static_cast<SOCKET>(h), FIONBIO, &on) == 0;
}
// Returns 1 when ready, 0 on time-out and a negative number on failure. An error or hang-up counts
// as ready, so that the caller's next recv or send reports it.
int PollOne(uintptr_t h, short events, int timeoutMs) {
    WSAPOLLFD p{};
    p.fd = static_cast<SOCKET>(h);
    p.events = events;
    const int n = WSAPoll(&p, 1, timeoutMs);
    if (n <= 0) return n;
    return (p.revents & (events | POLLERR | POLLHUP)) ? 1 : 0;
}
#else
bool StartNetworking() { return true; }
bool WouldBlock() { return errno == EWOULDBLOCK || errno == EAGAIN || errno == EINPROGRESS; }
void CloseHandle_(int h) { ::close(h); }
bool SetNonBlocking(int h) {
    const int flags = fcntl(h, F_GETFL, 0);
    return flags >= 0 && fcntl(h, F_SETFL, flags | O_NONBLOCK) == 0;
}
int PollOne(int h, short events, int timeoutMs) {
    pollfd p{h, events, 0};
    int n;
    // A signal can end poll early with EINTR; that is no failure of the socket, so the wait starts
    // again.
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return n;
    return (p.revents & (events | POLLERR | POLLHUP)) ? 1 : 0;
}
#endif

#ifdef _WIN32
constexpr int kSendFlags = 0;
#else
constexpr int kSendFlags = MSG_NOSIGNAL;  // a closed peer is an error, not a signal
#endif

// The result of inet_pton is not checked here, so callers must first pass the address through
// IsDottedIPv4. The port is given in host byte order.
sockaddr_in MakeAddress(const char* address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    return sa;
}

// Connect completion on a non-blocking socket: writable means done, then SO_ERROR
// tells whether it worked. Windows reports a failed connect as an exception instead.
bool FinishConnect(uintptr_t h, int timeoutMs) {
#ifdef _WIN32
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(static_cast<SOCKET>(h), &writable);
    FD_SET(static_cast<SOCKET>(h), &failed);
    // Splits milliseconds into seconds and microseconds: 2500 becomes 2 s and 500000 us.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (select(0, nullptr, &writable, &failed, &tv) <= 0) return false;
    if (FD_ISSET(static_cast<SOCKET>(h), &failed)) return false;
    int err = 0;
    int len = sizeof err;
    getsockopt(static_cast<SOCKET>(h), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
    return err == 0;
#else
    if (PollOne(static_cast<int>(h), POLLOUT, timeoutMs) <= 0) return false;
    int err = 0;
    socklen_t len = sizeof err;
    // PollOne also returns 1 for a refused connection, so only a zero SO_ERROR proves that the
    // connect worked.
    getsockopt(static_cast<int>(h), SOL_SOCKET, SO_ERROR, &err, &len);
    return err == 0;
#endif
}

}  // namespace

TcpSocket::~TcpSocket() { Close(); }

// The source is left at kInvalid, so its destructor does not close the handle that has moved here.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : handle_(std::exchange(other.handle_, kInvalid)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Without this test a self-move would close the very handle it is meant to keep.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, kInvalid);
    }
    return *this;
}

void TcpSocket::Close() {
    if (handle_ != kInvalid) CloseHandle_(handle_);
    handle_ = kInvalid;
}

bool TcpSocket::Connect(const char* address, uint16_t port, int timeoutMs) {
    Close();
    if (!StartNetworking() || !IsDottedIPv4(address)) return false;
    const auto h = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (static_cast<Handle>(h) == kInvalid) return false;
    // Stored before anything else can fail, so that Close releases the handle on each later error
    // path.
    handle_ = static_cast<Handle>(h);
    if (!SetNonBlocking(handle_)) {
        Close();
        return false;
    }
    // Commands are short lines waiting for an answer: send each at once.
    int one = 1;
    setsockopt(h, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    const sockaddr_in sa = MakeAddress(address, port);
    if (::connect(h, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        // WouldBlock comes first because it needs connect's own error code; only a connect still
        // in progress is worth waiting for.
        if (!WouldBlock() || !FinishConnect(static_cast<uintptr_t>(handle_), timeoutMs)) {
            Close();
            return false;
        }
    }
    return true;
}

TcpSocket::Wait TcpSocket::WaitReadable(int timeoutMs) {
    if (!IsOpen()) return Wait::Failed;
    const int n = PollOne(handle_, POLLIN, timeoutMs);
    if (n < 0) return Wait::Failed;
    return n == 0 ? Wait::TimedOut : Wait::Ready;
}

int TcpSocket::Receive(char* buf, int len) {
    // A zero-length recv could return 0, which callers would read as the peer's close, so len must
    // be positive.
    if (!IsOpen() || len <= 0) return -1;
    const auto n = ::recv(handle_, buf, len, 0);
    if (n < 0) return -1;
    return static_cast<int>(n);
}

// send may take only part of the bytes: if 4 of 10 go out, the view shrinks to the last 6 and the
// loop goes on. timeoutMs limits each wait for room, not the whole transfer. Empty input succeeds
// without a send.
bool TcpSocket::SendAll(std::string_view bytes, int timeoutMs) {
    if (!IsOpen()) return false;
    while (!bytes.empty()) {
        const auto n = ::send(handle_, bytes.data(), static_cast<int>(bytes.size()), kSendFlags);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && WouldBlock() && PollOne(handle_, POLLOUT, timeoutMs) > 0) continue;
        return false;
    }
    return true;
}

bool TcpSocket::Listen(const char* address, uint16_t port) {
    Close();
    if (!StartNetworking() || !IsDottedIPv4(address)) return false;
    const auto h = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (static_cast<Handle>(h) == kInvalid) return false;
    handle_ = static_cast<Handle>(h);
    const sockaddr_in sa = MakeAddress(address, port);
    if (::bind(h, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(h, 8) != 0) {
        Close();
        return false;
    }
    return true;
}

uint16_t TcpSocket::LocalPort() const {
    sockaddr_in sa{};
#ifdef _WIN32
    int len = sizeof sa;
#else
    socklen_t len = sizeof sa;
#endif
    // 0 stands for failure, as a bound TCP socket has a non-zero port.
    if (!IsOpen() || getsockname(handle_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

TcpSocket TcpSocket::Accept(int timeoutMs) {
    // A listening socket polls as readable once a connection is queued.
    if (WaitReadable(timeoutMs) != Wait::Ready) return TcpSocket();
    const auto h = ::accept(handle_, nullptr, nullptr);
    if (static_cast<Handle>(h) == kInvalid) return TcpSocket();
    return TcpSocket(static_cast<Handle>(h));
}

bool IsDottedIPv4(const char* text) {
    if (text == nullptr) return false;
    in_addr a{};
    return inet_pton(AF_INET, text, &a) == 1;
}

bool IsTcpIpUsable() {
    if (!StartNetworking()) return false;
    const auto h = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#ifdef _WIN32
    if (h == INVALID_SOCKET) return false;
#else
    if (h < 0) return false;
#endif
    CloseHandle_(h);
    return true;
}

#ifdef _WIN32
bool AdapterAddress(int index, std::string* out) {
    if (index < 0 || !StartNetworking()) return false;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer(size);
    auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG rc = GetAdaptersAddresses(AF_INET, flags, nullptr, list, &size);
    // The call has put the needed size in size; the list pointer is taken again because resize may
    // move the buffer.
    if (rc == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size);
        list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
        rc = GetAdaptersAddresses(AF_INET, flags, nullptr, list, &size);
    }
    if (rc != NO_ERROR) return false;
    int seen = 0;
    for (auto* a = list; a != nullptr; a = a->Next) {
        if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            // seen counts only IPv4 addresses that reach it. With index 1, the first compares 0
            // and is skipped, the second compares 1 and is returned.
            if (u->Address.lpSockaddr->sa_family != AF_INET || seen++ != index) continue;
            char text[INET_ADDRSTRLEN] = {};
            auto* sin = reinterpret_cast<sockaddr_in*>(u->Address.lpSockaddr);
            inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text);
            *out = text;
            return true;
        }
    }
    return false;
}
#else
bool AdapterAddress(int index, std::string* out) {
    if (index < 0) return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    int seen = 0;
    bool found = false;
    for (ifaddrs* a = list; a != nullptr && !found; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
        auto* sin = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        if ((ntohl(sin->sin_addr.s_addr) >> 24) == 127 || seen++ != index) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text);
        *out = text;
        found = true;
    }
    // The loop ends through found rather than a return, so the list is freed on both outcomes.
    freeifaddrs(list);
    return found;
}
#endif

}  // namespace devlibs
