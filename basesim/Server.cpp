#include "Server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace basesim {
namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int) { g_stop = 1; }

void InstallSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// A base serves a handful of shell sessions; beyond that new ones are turned away.
constexpr size_t kMaxSessions = 32;
// An upper bound on each wait, so a stop signal that lands just before poll() is seen soon.
constexpr uint64_t kMaxPollUs = 200000;

bool WritePortFile(const std::string& path, uint16_t port, std::string& error) {
    // Written beside the target and renamed: a reader never sees a partial number.
    std::string temp = path + ".tmp." + std::to_string(getpid());
    FILE* f = std::fopen(temp.c_str(), "w");
    bool ok = f && std::fprintf(f, "%u\n", static_cast<unsigned>(port)) > 0;
    ok = f && std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    error = path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
}

}  // namespace

uint64_t NowUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

Server::Server(ServerSettings settings, SessionContext& context)
    : settings_(std::move(settings)), context_(context) {}

Server::~Server() {
    sessions_.clear();
    if (listenFd_ >= 0) close(listenFd_);
}

bool Server::Listen(std::string& error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(settings_.port);
    if (inet_pton(AF_INET, settings_.address.c_str(), &addr.sin_addr) != 1) {
        error = "not an IPv4 address: " + settings_.address;
        return false;
    }
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 16) != 0) {
        error = "cannot listen on " + settings_.address + ":" + std::to_string(settings_.port) + ": " +
                std::strerror(errno);
        return false;
    }
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    settings_.port = ntohs(addr.sin_port);
    std::fprintf(stderr, "varnox-basesim: listening on %s:%u\n", settings_.address.c_str(),
                 static_cast<unsigned>(settings_.port));
    return settings_.portFile.empty() || WritePortFile(settings_.portFile, settings_.port, error);
}

void Server::Run() {
    InstallSignalHandlers();
    std::vector<pollfd> fds;
    while (!g_stop) {
        uint64_t now = NowUs();
        fds.assign(1, pollfd{listenFd_, POLLIN, 0});
        for (const auto& s : sessions_) {
            short events = (s->WantsRead() ? POLLIN : 0) | (s->WantsWrite(now) ? POLLOUT : 0);
            fds.push_back({s->Fd(), events, 0});
        }
        timespec timeout = PollTimeout(now);
        if (ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR) {
            std::perror("varnox-basesim: poll");
            return;
        }
        now = NowUs();
        if (fds[0].revents & POLLIN) AcceptAll(now);
        // Sessions accepted just now are not in fds yet; only the first ones are polled.
        for (size_t i = 1; i < fds.size(); ++i) {
            // Hang-up and error are reported whether asked for or not: handle them once
            // and for all, or poll would keep waking up for them.
            if (fds[i].revents & (POLLHUP | POLLERR)) sessions_[i - 1]->PeerGone(now);
            else if (fds[i].revents & POLLIN) sessions_[i - 1]->Receive(now);
        }
        for (size_t i = 0; i < sessions_.size(); ++i) {
            Session& s = *sessions_[i];
            s.Process(now);
            s.Flush(now);
            if (s.TakeRestartRequest()) BeginRestart(&s, now);
        }
        std::erase_if(sessions_, [](const auto& s) { return s->Finished(); });
    }
}

void Server::AcceptAll(uint64_t now) {
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // While the base restarts it answers nothing: the connection is closed at once, so
        // a client probing for its return sees no login prompt yet.
        if (Restarting(now) || sessions_.size() >= kMaxSessions) {
            close(fd);
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sessions_.push_back(std::make_unique<Session>(fd, context_, now));
        sessions_.back()->Flush(now);
    }
}

void Server::BeginRestart(const Session* initiator, uint64_t now) {
    context_.transcript.Event("restart");
    context_.device.Restart();
    restarting_ = true;
    backAtUs_ = settings_.restartMs < 0 ? UINT64_MAX : now + static_cast<uint64_t>(settings_.restartMs) * 1000;
    // Everyone else loses the connection now; the initiator gets its answer, then closes.
    std::erase_if(sessions_, [initiator](const auto& s) { return s.get() != initiator; });
}

bool Server::Restarting(uint64_t now) {
    if (restarting_ && now >= backAtUs_) restarting_ = false;
    return restarting_;
}

timespec Server::PollTimeout(uint64_t now) const {
    // Output already due waits for POLLOUT; output timed for later, input held back
    // until the output drained, and the time limits set a deadline.
    uint64_t next = now + kMaxPollUs;
    for (const auto& s : sessions_) next = std::min(next, std::max(now, s->NextDueUs(now)));
    uint64_t wait = next - now;
    return timespec{static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000) * 1000};
}

}  // namespace basesim
