// A fake base shell on top of the scripted byte source: answers each command line the
// way the base does (echo, output lines, prompt), from canned outputs per command.
#pragma once

#include <map>
#include <string>

#include "FakeBase.h"

namespace fake {

struct Shell {
    // Output lines of each shell command (without echo and prompt). A command missing
    // here stays unanswered; the value "ERROR" makes the shell refuse it.
    std::map<std::string, std::string> outputs;
    // The modem's answer lines to "~I98" and "~I99"; empty: no modem (ERROR).
    std::string modemId;
    std::string lineState;

    Script Answer(const std::string& line) const;
    // Makes this shell answer every line sent (copied; change and install again).
    void Install() const;
};

// A base with an internal modem in PPPoE mode and sensible answers everywhere.
Shell StandardShell();

}  // namespace fake
