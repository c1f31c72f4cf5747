// What the wizard's probe read from the base (service login, state query, the factory
// login that tells whether an administrator password is set), in the words the runner
// reports it in.
#pragma once

#include <string>

struct ProbedBase {
    std::string Mode;           // dialup, hub, local-router, pppoe, pppoa
    std::string DeviceName;     // UTF-8
    std::string Modem;          // none, included, internal
    std::string ModemMode;      // the internal modem's own mode: pppoe, pppoa, other; empty when not given
    std::string ModemId;        // the modem's identification, UTF-8; empty without a modem
    std::string LineState;      // in-sync, no-dsl, unknown
    bool AdminPasswordSet = false;
};

// The base as the probe left it in the wizard's record; only meaningful once the probe
// has succeeded.
ProbedBase ReadProbedBase();
