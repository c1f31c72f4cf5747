/*
 * Turns fault options into records and picks the record that applies to a command line. Parsing
 * takes the kind, its default and whether a number may follow from one table. Lookup goes by
 * prefix in list order, so a longer command must come before a shorter one that also matches it.
 */
#include "Faults.h"

#include "BaseDevice.h"

namespace basesim {
namespace {

struct KindInfo {
    std::string_view name;
    FaultKind kind;
    bool takesParameter;
    uint32_t defaultParameter;
};

constexpr KindInfo kKinds[] = {
    {"error", FaultKind::Error, false, 0},
    {"silent", FaultKind::Silent, false, 0},
    {"drop", FaultKind::Drop, false, 0},
    {"garbage", FaultKind::Garbage, true, 256},
    {"huge", FaultKind::Huge, true, 8192},
    {"drip", FaultKind::Drip, true, 50},
    {"delay", FaultKind::Delay, true, 1000},
};

}  // namespace

bool ParseFault(std::string_view text, Fault& fault, std::string& error) {
    // The last '=' splits the text, so the command itself may contain one: "set a=b=drop" gives
    // the command "set a=b".
    size_t eq = text.rfind('=');
    if (eq == std::string_view::npos || eq == 0) {
        error = "fault must be COMMAND=KIND[:N]";
        return false;
    }
    std::string_view kindText = text.substr(eq + 1);
    std::string_view parameter;
    bool hasParameter = false;
    if (size_t colon = kindText.find(':'); colon != std::string_view::npos) {
        parameter = kindText.substr(colon + 1);
        kindText = kindText.substr(0, colon);
        hasParameter = true;
    }
    for (const KindInfo& k : kKinds) {
        if (kindText != k.name) continue;
        int value = static_cast<int>(k.defaultParameter);
        // "garbage" alone keeps 256, while "garbage:" is refused because ParseDecimal rejects
        // empty text, and "drop:1" because drop takes no number.
        if (hasParameter && (!k.takesParameter || !ParseDecimal(parameter, value))) {
            error = "bad parameter for fault kind " + std::string(k.name);
            return false;
        }
        fault.command = std::string(text.substr(0, eq));
        fault.kind = k.kind;
        fault.parameter = static_cast<uint32_t>(value);
        return true;
    }
    error = "unknown fault kind '" + std::string(kindText) + "'";
    return false;
}

const Fault* FindFault(const std::vector<Fault>& faults, std::string_view line) {
    for (const Fault& f : faults) {
        if (line.starts_with(f.command)) return &f;
    }
    return nullptr;
}

}  // namespace basesim
