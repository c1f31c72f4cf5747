// The listening side: one thread, poll() over the listening socket and every session,
// and the restart cycle of the base.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

#include "Session.h"

namespace basesim {

struct ServerSettings {
    std::string address = "127.0.0.1";
    uint16_t port = 2323;
    std::string portFile;
    // How long a restart keeps the base away; negative: it never comes back.
    int64_t restartMs = 2000;
};

class Server {
public:
    Server(ServerSettings settings, SessionContext& context);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and listens, then writes the port file. false with a message on failure.
    bool Listen(std::string& error);
    // Serves until SIGINT or SIGTERM.
    void Run();

private:
    void AcceptAll(uint64_t now);
    void BeginRestart(const Session* initiator, uint64_t now);
    bool Restarting(uint64_t now);
    timespec PollTimeout(uint64_t now) const;

    ServerSettings settings_;
    SessionContext& context_;
    int listenFd_ = -1;
    std::vector<std::unique_ptr<Session>> sessions_;
    bool restarting_ = false;
    uint64_t backAtUs_ = 0;  // UINT64_MAX: never
};

// Microseconds on the monotonic clock: the time base of every deadline here.
uint64_t NowUs();

}  // namespace basesim
