// The device state query: reads the base's mode, name, system type, internal modem,
// PPPoE hub settings, modem identification and line state over the open shell
// connection.
#pragma once

#include <cstdint>

#include "link/BaseState.h"

class CommandChannel;

// readName also reads the device name. True when every command was answered; false
// when one failed, with the fields read before it updated and the rest left as they were.
bool QueryDeviceState(CommandChannel& channel, bool readName, BaseState& state);

// Time-outs of the reading commands.
constexpr int StateQueryTimeoutMs = 15000;
constexpr int ModemQueryTimeoutMs = 3000;
constexpr int ClosingCommandTimeoutMs = 3000;
