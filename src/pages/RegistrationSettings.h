// What a registration writes to the base, setting by setting, in the order it sends
// them. One pure function of the wizard's record decides it, so that what the runner
// plans is what the confirmation page's execute button sends. The clock and the restart
// are not settings: they are sent on every registration and change nothing kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/WizardState.h"

enum class SettingId {
    AdminPassword,  // Text: the new password (only on a base without one)
    DeviceName,     // Text (only on a base without an administrator password)
    Mode,           // Number: ModeCode; ThroughModem: the internal modem carries the line
    WanMode,        // Number: ModeCode (WAN entry 22 follows the mode)
    ModemUse,       // Number: 1 include, 0 exclude
    PppoeHub,       // Number: SettingPort
    PppoeChange,    // Number: SettingPort
    AtmName,        // Text (only with the internal modem in use)
    Encapsulation,  // Number: EncapsulationCode
    Vci,            // Number
    Vpi,            // Number
    ModemMode,      // Number: SettingModemMode
};

enum SettingPort : int32_t { SettingPortEther = 0, SettingPortAdsl = 1 };
enum SettingModemMode : int32_t { SettingModemDisabled = 0, SettingModemPppoe = 1, SettingModemPppoa = 2 };

struct RegistrationSetting {
    SettingId Id;
    int32_t Number = 0;
    bool ThroughModem = false;
    std::string Text;  // Shift-JIS bytes, as sent
};

std::vector<RegistrationSetting> RegistrationSettings(const WizardStateRecord& state);
