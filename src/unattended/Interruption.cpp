#include "unattended/Interruption.h"

#include "link/BaseWait.h"
#include "link/LinkHost.h"
#include "platform/Platform.h"

namespace {

// A closed output is remembered: the check asks the system each time.
bool outputClosed = false;

}  // namespace

void CatchRunnerInterruptions() { platform::CatchInterruptions(); }

bool RunnerInterrupted() {
    if (platform::InterruptionSignal() != 0) return true;
    if (!outputClosed) outputClosed = platform::StandardOutputClosed();
    return outputClosed;
}

int InterruptedExitCode() {
    const int signal = platform::InterruptionSignal();
    return 128 + (signal != 0 ? signal : platform::InterruptSignalPipe);
}

namespace {

// The link's host while nothing of the wizard is up: the link's waits stop at the request.
class InterruptibleLinkHost final : public LinkHost {
public:
    InterruptibleLinkHost() { SetLinkHost(this); }
    ~InterruptibleLinkHost() override { SetLinkHost(nullptr); }
    InterruptibleLinkHost(const InterruptibleLinkHost&) = delete;
    InterruptibleLinkHost& operator=(const InterruptibleLinkHost&) = delete;
    bool StopRequested() const override { return RunnerInterrupted(); }
    bool WhileCommandWaits() override { return !RunnerInterrupted(); }
};

}  // namespace

bool WaitForBaseUnlessInterrupted(int seconds, std::string& reason) {
    InterruptibleLinkHost host;
    return WaitForBase(seconds, reason);
}
