// The stop request of a console program: the handlers only store the signal number;
// the program asks for it at its safe points.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/Platform.h"

namespace platform {

namespace {

std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
    int none = 0;
    // The first request is carried out at a safe point; a second one is meant at once.
    if (!requested.compare_exchange_strong(none, signal)) _exit(128 + signal);
}

}  // namespace

void CatchInterruptions() {
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a wait inside a library is not cut short by the signal,
    // the program looks at the request when the wait returns.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int InterruptionSignal() { return requested.load(); }

bool StandardOutputClosed() {
    // The writing end of a pipe whose readers are gone reports an error condition.
    pollfd out{STDOUT_FILENO, 0, 0};
    return poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

}  // namespace platform
