// The base's restart: the status library sends the restart command over the logged-in
// shell and then reports, poll by poll, whether the base is still coming back.
#pragma once

#include <cstdint>
#include <functional>

// The base is given this long to come back; the user is told to wait up to that long.
constexpr uint32_t RestartLimitMs = 120000;
// How often the status library is asked.
constexpr uint32_t RestartPollMs = 100;

enum class RestartWait {
    BaseBack,      // the status library reports the restart over
    LimitReached,  // no word within the limit: taken as back, nothing more to do
    Abandoned,     // keepWaiting or the host said stop (the wizard is being ended)
};

// Has the base restart over the open shell connection and waits for it. Between polls
// keepWaiting says whether to go on, and the link's wait (link/Wait.h) has the host
// process its messages at its interval; a stop there abandons the wait too. A restart command the library could not send still waits: the library then
// reports nothing under way and the wait ends at the first poll (traced in debug mode).
RestartWait RestartBaseAndWait(const std::function<bool()>& keepWaiting, uint32_t limitMs = RestartLimitMs);
