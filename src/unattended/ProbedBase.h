// What the wizard's probe read from the base (service login, state query, the factory
// login that tells whether an administrator password is set), and what the runner's own
// reading adds (the WAN entry, the ATM entry), in the words the runner reports it in.
#pragma once

#include <string>

// The ATM entry of the internal modem, as "show atm 1" gives it.
struct ProbedAtm {
    std::string Name;           // UTF-8
    std::string Encapsulation;  // llc, vc
    int Vci = 0;
    int Vpi = 0;
};

struct ProbedBase {
    std::string Mode;           // dialup, hub, local-router, pppoe, pppoa
    std::string DeviceName;     // UTF-8
    std::string Modem;          // none, included, internal
    std::string ModemMode;      // the internal modem's own mode: pppoe, pppoa, other; empty when not given
    std::string ModemId;        // the modem's identification, UTF-8; empty without a modem
    std::string LineState;      // in-sync, no-dsl, unknown
    bool AdminPasswordSet = false;
    std::string ModemUse;       // include, exclude ("show sys" ADSL)
    std::string PppoeHub;       // ether, adsl; empty when not reported
    std::string PppoeChange;    // the same
    // Only after the runner's own reading (--inspect, --plan, --if-changed):
    std::string WanMode;        // dialup, hub, lan, pppoe, pppoa; empty when not read
    bool AtmRead = false;       // false without a modem or when not read
    ProbedAtm Atm;
};

// The base as the probe left it in the wizard's record; only meaningful once the probe
// has succeeded.
ProbedBase ReadProbedBase();

// The words of the reports for the record's codes (WizardState.h).
const char* ModeWord(int mode);            // ModeCode: as ProbedBase::Mode
const char* WanModeWord(int mode);         // ModeCode: as ProbedBase::WanMode
const char* EncapsulationWord(int code);   // EncapsulationCode: llc, vc
