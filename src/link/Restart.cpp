#include "link/Restart.h"

#include <algorithm>

#include "link/Transport.h"
#include "link/Wait.h"
#include "platform/Platform.h"
#include "state/ReportLog.h"

namespace {

// The status library's information code for "the base is restarting".
constexpr int RestartingInfo = 4;

}  // namespace

RestartWait RestartBaseAndWait(const std::function<bool()>& keepWaiting, uint32_t limitMs) {
    if (LinkTransport().Status(&StatusLibraryEntries::VxtReboot) == 0) TraceIgnoredFailure("VxtReboot: the restart command was not sent");
    const uint32_t start = platform::TickCount();
    // The status library is asked every RestartPollMs; in between, the link's wait with
    // its callback at the link's interval.
    while (platform::ElapsedMs(start) < limitMs) {
        if (LinkTransport().Status(&StatusLibraryEntries::VxtGetInfo, RestartingInfo) == 0) return RestartWait::BaseBack;
        if (keepWaiting && !keepWaiting()) return RestartWait::Abandoned;
        WaitFor poll;
        poll.limitMs = std::min(RestartPollMs, limitMs - platform::ElapsedMs(start));
        if (WaitAnswering(poll) == WaitEnd::Stopped) return RestartWait::Abandoned;
    }
    return RestartWait::LimitReached;
}
