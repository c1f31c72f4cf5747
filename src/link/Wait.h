// The link's one way of waiting, used by every wait of the wizard's conversation with
// the base: the library's open, the pause after a close, the restart, the pause for the
// base's wireless side, the application's own WaitPumping. It sleeps on the program's
// clock (platform::TickCount and SleepMs, which tests replace) in steps of one interval,
// and calls back at the start, after every step and at the end, so that no stretch
// without a callback is longer than the interval. (A command's wait for its reply uses
// the same interval but waits in the library's receive, which returns the moment a byte
// is readable: link/CommandChannel.h.)
#pragma once

#include <cstdint>
#include <functional>

// The interval when the host asks for none (it is then not called back).
constexpr int DefaultWaitIntervalMs = 50;

// The registered host's interval (LinkHost::CommandWaitIntervalMs), or the default.
int WaitIntervalMs();

enum class WaitEnd {
    Done,     // done() said so
    TimeUp,   // limitMs passed
    Stopped,  // the callback said stop (the wizard is being ended)
};

struct WaitFor {
    uint32_t limitMs = UINT32_MAX;        // UINT32_MAX: no limit, only done() ends it
    std::function<bool()> done;           // empty: only the time ends it
    // Called back at every step; false: stop. Empty: the host's WhileCommandWaits when it
    // asks for an interval, else nothing.
    std::function<bool()> whileWaiting;
    bool stopEnds = true;                 // false: a stop is noted but the time is waited out
};

// Waits as told. An exception from a callback leaves the wait as it came.
WaitEnd WaitAnswering(const WaitFor& wait);
