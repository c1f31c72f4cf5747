// The base's command interpreter: one command line in, its output lines out. Knows
// nothing of sockets or telnet; the session adds the echo, the prompt and any fault.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "BaseDevice.h"

namespace basesim {

struct ShellResult {
    enum class After { Prompt, Close, Restart };
    std::string output;  // every line ends in "\r\n"; the prompt is not included
    After after = After::Prompt;
};

class Shell {
public:
    explicit Shell(BaseDevice& device) : device_(device) {}

    ShellResult Run(std::string_view line);

    // The refusal the line would get: the modem's for an AT command, the shell's otherwise.
    static std::string ErrorReply(std::string_view line, std::string_view reason);

    struct Args {
        std::vector<std::string_view> words;  // the words after the command's own words
        std::string_view rest;                // the raw text from the first of those words
    };

private:
    ShellResult ShowSys(const Args& a);
    ShellResult ShowStatusDevice(const Args& a);
    ShellResult ShowPppoeHub(const Args& a);
    ShellResult ShowWan(const Args& a);
    ShellResult ShowAtm(const Args& a);
    ShellResult Help(const Args& a);
    ShellResult Admin(const Args& a);
    ShellResult SysName(const Args& a);
    ShellResult Time(const Args& a);
    ShellResult SysMode(const Args& a);
    ShellResult EntryWan(const Args& a);
    ShellResult SysAdsl(const Args& a);
    ShellResult PppoeHub(const Args& a);
    ShellResult PppoeChange(const Args& a);
    ShellResult EntryAtm(const Args& a);
    ShellResult SysAdslMode(const Args& a);
    ShellResult SaveSys(const Args& a);
    ShellResult Reboot(const Args& a);
    ShellResult Exit(const Args& a);
    ShellResult Modem(std::string_view command);

    // Sets a keyword-valued setting after checking the value and, for ADSL-side values,
    // that the model has a modem.
    ShellResult SetKeyword(const Args& a, std::string& field, bool (*valid)(std::string_view),
                           std::string_view adslOnlyValue = {}, std::string_view adslOnlyValue2 = {});

    struct Command {
        std::vector<std::string_view> words;
        ShellResult (Shell::*run)(const Args&);
    };
    static const std::vector<Command>& Commands();

    BaseDevice& device_;
};

}  // namespace basesim
