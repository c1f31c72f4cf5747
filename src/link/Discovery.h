// The login probe: finds the base, logs in with the service account, reads the base's
// state, then tries the factory login to learn whether the administrator password has
// been set.
#pragma once

#include <cstdint>

#include "link/BaseLink.h"
#include "link/BaseState.h"

// Which login or query of the probe failed.
enum class ProbeStage { None, ServiceLogin, StateQuery, FactoryLogin };

// What the probe found out.
struct ProbeFindings {
    int32_t Security = SecurityProbeFailed;  // SecurityStateCode
    // The state query ran to its end and State holds what the base said; false when the
    // probe failed before or in it, and in no-device mode.
    bool StateRead = false;
    BaseState State;
    // Where a failed probe failed, and the failed login's result (ConnectOk when the
    // state query failed). The message shown does not tell all of these apart.
    ProbeStage FailedAt = ProbeStage::None;
    ConnectResult Login = ConnectOk;
};

// Shows its own busy window and failure messages through the registered LinkHost and
// never leaves a connection open. In no-device mode nothing is asked: no password set,
// nothing read.
ProbeFindings ProbeSecurity();
