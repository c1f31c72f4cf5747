// The login probe: finds the base, logs in with the service account, reads the base's
// state, then tries the factory login to learn whether the administrator password has
// been set.
#pragma once

#include <cstdint>
#include <string>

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

// A program acting for the user that already knows the administrator password (the
// unattended runner) names it here: the probe then tries "Admin" with it before the
// factory login, so that a base holding that password logs no refused login. Refused,
// the probe goes on with the factory login as ever. Empty (the wizard's own case): the
// factory login alone.
void ProbeAdministratorPasswordFirst(std::string password);
// Whether the latest probe's login with that password was accepted.
bool ProbeAcceptedAdministratorPassword();
