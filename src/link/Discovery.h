// The login probe: finds the base, logs in with the service account, reads the base's
// state, then tries the factory login to learn whether the administrator password has
// been set.
#pragma once

#include <cstdint>

#include "link/BaseLink.h"
#include "link/BaseState.h"

// What the probe found out.
struct ProbeFindings {
    int32_t Security = SecurityProbeFailed;  // SecurityStateCode
    // The state query ran to its end and State holds what the base said; false when the
    // probe failed before or in it, and in no-device mode.
    bool StateRead = false;
    BaseState State;
};

// Shows its own busy window and failure messages through the registered LinkHost and
// never leaves a connection open. In no-device mode nothing is asked: no password set,
// nothing read.
ProbeFindings ProbeSecurity();
