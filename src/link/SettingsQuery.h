// What the pages set that the probe's state query does not read: the WAN entry's
// connection mode ("show wan 22") and the internal modem's ATM entry ("show atm 1").
// Read by the unattended runner over a login of its own, after the probe, so that the
// wizard's own sequence of commands stays as it is.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/BaseLink.h"

struct BaseSettings {
    int32_t WanMode = -1;  // ModeCode of the WAN entry (lan: ModeLocalRouter); -1 not read or unknown
    bool AtmRead = false;  // false without a modem: the base refuses "show atm 1"
    char AtmName[128] = {};
    int32_t AtmEncapsulation = EncapsulationLlc;
    int32_t AtmVci = 0;
    int32_t AtmVpi = 0;
};

// Over the open connection. True when the base answered "show wan 22" (and, withModem,
// "show atm 1" either way: a refusal leaves AtmRead false).
bool QueryBaseSettings(CommandChannel& channel, bool withModem, BaseSettings& settings);

// Logs in with the installation's service account, reads the settings and closes.
ConnectResult ReadBaseSettings(bool withModem, BaseSettings& settings);

// Whether the base takes the login "Admin" with this password: a login and nothing
// else, closed at once.
ConnectResult TryAdministratorLogin(std::string_view password);
