/*
 * Turns the number codes of the wizard's global record into the words the reports print, gathered
 * in one ProbedBase value. Each code passes through a switch or comparison with a fallback, so an
 * unlisted code still gives a defined word or an empty string. ReadProbedBase leaves WanMode,
 * AtmRead and Atm at their defaults; ReadPageSettings adds those to the same value later.
 */
#include "unattended/ProbedBase.h"

#include "platform/Platform.h"
#include "state/WizardState.h"

const char* ModeWord(int mode) {
    switch (mode) {
        case ModeDialup: return "dialup";
        case ModeHub: return "hub";
        case ModeLocalRouter: return "local-router";
        case ModePppoe: return "pppoe";
        case ModePppoa: return "pppoa";
        default: return "unknown";
    }
}

// Differs from ModeWord for the local router alone. An unlisted code gives "unknown", so an empty
// WanMode keeps its meaning of not read.
const char* WanModeWord(int mode) { return mode == ModeLocalRouter ? "lan" : ModeWord(mode); }

const char* EncapsulationWord(int code) { return code == EncapsulationVcMux ? "vc" : "llc"; }

namespace {

// "show pppoe hub": 0 ether, 1 the other port, -1 not reported.
const char* HubPortWord(int port) {
    switch (port) {
        case 0: return "ether";
        case 1: return "adsl";
        // Empty makes the text report drop the line and the JSON report write null.
        default: return "";
    }
}

const char* ModemName(int modem) {
    switch (modem) {
        case ModemIncluded: return "included";
        case ModemInternal: return "internal";
        default: return "none";
    }
}

const char* ModemModeName(int adslMode) {
    switch (adslMode) {
        case AdslModePppoe: return "pppoe";
        case AdslModePppoa: return "pppoa";
        case AdslModeOther: return "other";
        default: return "";
    }
}

// The modem's answer to the line-state query: "No DSL", "CE ..." (in sync), or another text.
const char* LineStateName(int state) {
    switch (state) {
        case 0: return "no-dsl";
        case 1: return "in-sync";
        default: return "unknown";
    }
}

}  // namespace

ProbedBase ReadProbedBase() {
    const WizardStateRecord& state = WizardState;
    ProbedBase base;
    base.Mode = ModeWord(state.SysMode);
    base.DeviceName = platform::SjisToUtf8(state.DeviceName);
    base.Modem = ModemName(state.ModemType);
    base.ModemMode = ModemModeName(state.AdslMode);
    base.ModemId = platform::SjisToUtf8(state.ModemId);
    base.LineState = LineStateName(state.DslLineState);
    // Any other security state counts as no password set.
    base.AdminPasswordSet = state.SecurityState == SecurityPasswordSet;
    base.ModemUse = state.AdslIncluded == 1 ? "include" : "exclude";
    base.PppoeHub = HubPortWord(state.PppoeHub);
    base.PppoeChange = HubPortWord(state.PppoeChange);
    return base;
}
