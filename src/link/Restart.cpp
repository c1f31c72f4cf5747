#include "link/Restart.h"

#include "link/Binding.h"
#include "platform/Platform.h"
#include "state/ReportLog.h"

namespace {

// The status library's information code for "the base is restarting".
constexpr int RestartingInfo = 4;

}  // namespace

RestartWait RestartBaseAndWait(const std::function<bool()>& keepWaiting, uint32_t limitMs) {
    if (Vxt.VxtReboot() == 0) TraceIgnoredFailure("VxtReboot: the restart command was not sent");
    const uint32_t start = platform::TickCount();
    while (platform::ElapsedMs(start) < limitMs) {
        if (Vxt.VxtGetInfo(RestartingInfo) == 0) return RestartWait::BaseBack;
        if (keepWaiting && !keepWaiting()) return RestartWait::Abandoned;
        platform::SleepMs(RestartPollMs);
    }
    return RestartWait::LimitReached;
}
