/*
 * Implements a loopback TCP client for the tests and the check that a simulator ended cleanly.
 * Received bytes take one path: Fill moves them from the socket to buffer_, and the reading
 * methods hand them out from there, so what follows a matched ending waits for the next read. Once
 * eof_ is set it stays set; fd_ is -1 when connecting failed. Login has to come before Command,
 * since both keep their place in the dialogue by waiting for prompts.
 */
#include "SimHarness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace basesim_test {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as no limit.
int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

SimProcess::~SimProcess() {
    // ADD_FAILURE, since the ASSERT macros return from the function and cannot be used in a
    // destructor.
    if (!Stop()) ADD_FAILURE() << "simulator did not end cleanly:\n" << Output();
}

RawClient::RawClient(uint16_t port, int socketBufferBytes) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && socketBufferBytes > 0) {
        // Set before connect, because the TCP window scale is agreed in the handshake from the
        // receive buffer.
        setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &socketBufferBytes, sizeof socketBufferBytes);
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &socketBufferBytes, sizeof socketBufferBytes);
    }
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

void RawClient::Send(std::string_view bytes) {
    // Without MSG_NOSIGNAL, writing to a closed connection would kill the test process with
    // SIGPIPE.
    if (fd_ >= 0) send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

size_t RawClient::SendWithoutWaiting(std::string_view bytes) {
    if (fd_ < 0) return 0;
    ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

bool RawClient::Fill(int timeoutMs) {
    if (fd_ < 0 || eof_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    // Zero is an orderly close, a negative value an error such as a reset; both count as the end
    // of the stream.
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    buffer_.append(buf, static_cast<size_t>(n));
    return true;
}

std::string RawClient::ReadUntil(std::initializer_list<std::string_view> endings, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t best = std::string::npos;
        for (std::string_view e : endings) {
            size_t at = buffer_.find(e);
            // Keeps the ending that finishes first: with "a\r\n>b" buffered, "\r\n>" is found at 1
            // and ends at 4, so "a\r\n>" is returned and "b" stays.
            if (at != std::string::npos) best = std::min(best, at + e.size());
        }
        if (best != std::string::npos) {
            std::string out = buffer_.substr(0, best);
            buffer_.erase(0, best);
            return out;
        }
        if (!Fill(MsLeft(deadline)) && (eof_ || MsLeft(deadline) == 0)) {
            return std::exchange(buffer_, {});
        }
    }
}

std::string RawClient::ReadFor(int ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (MsLeft(deadline) > 0 && !eof_) Fill(MsLeft(deadline));
    return std::exchange(buffer_, {});
}

bool RawClient::WaitClosed(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The close is seen only after the bytes sent before it were read; they are kept in buffer_
    // for a later read.
    while (!eof_ && (Fill(MsLeft(deadline)) || eof_)) {
    }
    return eof_;
}

bool RawClient::PeerHasClosed() const {
    if (fd_ < 0 || eof_) return true;
    pollfd p{fd_, POLLRDHUP, 0};
    // POLLRDHUP is reported even with unread data waiting, which recv would have to take first.
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

std::string RawClient::Login(std::string_view id, std::string_view password) {
    ReadUntil("login: ");
    Send(std::string(id) + "\r\n");
    ReadUntil("Password: ");
    Send(std::string(password) + "\r\n");
    // Two endings, because a refusal brings no prompt.
    return ReadUntil({"\r\n>", "Login incorrect\r\n"});
}

std::string RawClient::Command(std::string_view line) {
    Send(std::string(line) + "\r");
    return ReadUntil("\r\n>");
}

std::vector<std::string> RunAsAdmin(uint16_t port, std::initializer_list<std::string_view> lines) {
    RawClient client(port);
    client.Login("Admin", "");
    std::vector<std::string> replies;
    for (std::string_view line : lines) replies.push_back(client.Command(line));
    return replies;
}

}  // namespace basesim_test
