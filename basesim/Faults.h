// Faults injected per command, chosen on the command line as "COMMAND=KIND[:N]".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace basesim {

enum class FaultKind { Error, Silent, Drop, Garbage, Huge, Drip, Delay };

struct Fault {
    std::string command;  // matches every command line that starts with it
    FaultKind kind = FaultKind::Error;
    uint32_t parameter = 0;  // bytes for garbage and huge, milliseconds for drip and delay
};

// Parses "COMMAND=KIND[:N]"; false with a message when it is malformed.
bool ParseFault(std::string_view text, Fault& fault, std::string& error);

// The first fault, in command-line order, whose command starts the line; nullptr if none.
const Fault* FindFault(const std::vector<Fault>& faults, std::string_view line);

}  // namespace basesim
