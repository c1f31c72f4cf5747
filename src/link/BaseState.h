// What the base says of itself, as the device state query reads it ("show sys" and
// friends): the value the probe hands back and the pages copy into the record.
#pragma once

#include <cstdint>

#include "state/WizardState.h"

// What the base says of itself, in the codes the record uses (WizardState.h).
struct BaseState {
    int32_t SysMode = ModeDialup;      // ModeCode; adjusted for a base whose modem routes
    bool NameRead = false;             // DeviceName holds the base's name
    char DeviceName[320] = {};
    int32_t AdslMode = 0;              // AdslModeCode
    int32_t AdslIncluded = 0;          // 1: "ADSL ... include"
    int32_t BaseType = BaseIncludeTa;  // BaseTypeCode, after the start-up override
    int32_t ModemType = ModemNone;     // ModemTypeCode, after the start-up override
    int32_t PppoeHub = 0;              // 0 ether, 1 other, -1 not reported
    int32_t PppoeChange = 0;           // the same
    char ModemId[128] = {};
    int32_t DslLineState = 0;          // 0 "No DSL", 1 "CE", 2 anything else or no modem
};

// The value a start-up override (-1: none) leaves for a field read from the base.
constexpr int Overridden(int read, int override) {
    return override != -1 ? override : read;
}
