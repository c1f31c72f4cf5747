// The device state query: reads the base's mode, name, system type, internal modem,
// PPPoE hub settings, modem identification and line state into WizardState over the
// open shell connection.
#pragma once

// readName != 0 also reads the device name. 1 when every command was answered; 0 when
// one failed, with the fields read before it updated and the rest left as they were.
int QueryDeviceState(int readName);

// The value a start-up override (-1: none) leaves for a field read from the base.
constexpr int Overridden(int read, int override) {
    return override != -1 ? override : read;
}

// Time-outs of the reading commands.
constexpr int StateQueryTimeoutMs = 15000;
constexpr int ModemQueryTimeoutMs = 3000;
constexpr int ClosingCommandTimeoutMs = 3000;
