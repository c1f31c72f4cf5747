#include "link/Wait.h"

#include <algorithm>

#include "link/LinkHost.h"
#include "platform/Platform.h"

namespace {

// How often a wait with a done() condition looks at it between two callbacks: the open's
// result is taken within a few milliseconds of the library returning it.
constexpr uint32_t DonePollMs = 5;

}  // namespace

int WaitIntervalMs() {
    const int hostMs = CurrentLinkHost().CommandWaitIntervalMs();
    return hostMs > 0 ? hostMs : DefaultWaitIntervalMs;
}

WaitEnd WaitAnswering(const WaitFor& wait) {
    const int hostMs = CurrentLinkHost().CommandWaitIntervalMs();
    const auto intervalMs = static_cast<uint32_t>(hostMs > 0 ? hostMs : DefaultWaitIntervalMs);
    const std::function<bool()> hostCallback = [] { return CurrentLinkHost().WhileCommandWaits(); };
    const std::function<bool()>* callback = wait.whileWaiting ? &wait.whileWaiting
                                            : hostMs > 0     ? &hostCallback
                                                             : nullptr;
    const bool limited = wait.limitMs != UINT32_MAX;
    bool stopped = false;
    uint32_t lastCallback = platform::TickCount();
    // False when the wait ends here.
    const auto callBack = [&]() {
        lastCallback = platform::TickCount();
        if (callback && !(*callback)()) stopped = true;
        return !(stopped && wait.stopEnds);
    };
    const uint32_t start = platform::TickCount();
    if (!callBack()) return WaitEnd::Stopped;
    for (;;) {
        if (wait.done && wait.done()) {
            // At the end too: the next wait starts with no stretch behind it longer than the
            // interval.
            if (platform::ElapsedMs(lastCallback) > 0 && !callBack()) return WaitEnd::Stopped;
            return WaitEnd::Done;
        }
        const uint32_t elapsed = platform::ElapsedMs(start);
        if (limited && elapsed >= wait.limitMs) return stopped ? WaitEnd::Stopped : WaitEnd::TimeUp;
        // Until the next callback is due or the time is up, whichever comes first; with a
        // condition, in short steps that look at it.
        const uint32_t sinceCallback = platform::ElapsedMs(lastCallback);
        uint32_t stepMs = sinceCallback < intervalMs ? intervalMs - sinceCallback : 0;
        if (limited) stepMs = std::min(stepMs, wait.limitMs - elapsed);
        if (wait.done) stepMs = std::min(stepMs, DonePollMs);
        if (stepMs > 0) platform::SleepMs(stepMs);
        const bool timeUp = limited && platform::ElapsedMs(start) >= wait.limitMs;
        if (platform::ElapsedMs(lastCallback) >= intervalMs || timeUp) {
            if (!callBack()) return WaitEnd::Stopped;
        }
    }
}
