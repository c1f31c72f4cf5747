// Follows the base through a restart: after "reboot" went out, the base first drops the
// shell connection, then refuses connections for a while, then offers its login prompt
// again. Each poll answers within about a third of a second.
#pragma once

#include <cstdint>

#include "QlnsysLink.h"

namespace vxstat {

class RestartWatch {
public:
    // Called once "reboot" was sent over the open shell.
    void Started(uint32_t now);
    // 1 while the base restarts, 0 once it answers again (or when no restart was asked).
    int Poll(const QlnsysCalls& qln, uint32_t now);
    void Forget() { phase_ = Phase::Idle; }
    bool Active() const { return phase_ != Phase::Idle; }

private:
    enum class Phase { Idle, GoingDown, ComingUp };
    // Reads off what the old connection still carries; true once it has closed.
    static bool OldConnectionGone(const QlnsysCalls& qln);

    Phase phase_ = Phase::Idle;
    uint32_t since_ = 0;
};

}  // namespace vxstat
