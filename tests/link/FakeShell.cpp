/*
 * Turns a sent command line into the reply script of a base: echo, output and prompt in one chunk
 * after 5 ms. Install hooks Answer into the byte source as its responder, so it must come after
 * fake::Install, which clears that.
 */
#include "FakeShell.h"

namespace fake {
namespace {

const char Prompt[] = "\r\n>";

Script Reply(const std::string& text) {
    return {{5, text}};
}

}  // namespace

Script Shell::Answer(const std::string& line) const {
    std::string command = line.substr(0, line.find('\r'));
    std::string echo = command + "\r\n";
    if (command.rfind("AT", 0) == 0) {
        std::string at = command.substr(2);
        // Every modem command other than ~I98 is answered with the line state.
        const std::string& answer = at == "~I98" ? modemId : lineState;
        if (answer.empty()) return Reply(echo + "\r\nERROR\r\n" + Prompt);
        return Reply(echo + "\r\n" + answer + "\r\n\r\nOK\r\n" + Prompt);
    }
    if (command.empty()) return Reply(echo + Prompt);
    auto found = outputs.find(command);
    // An empty script is silence, which lets the caller's time-out run.
    if (found == outputs.end()) return {};
    if (found->second == "ERROR") return Reply(echo + "ERROR: not supported" + Prompt);
    return Reply(echo + found->second + Prompt);
}

void Shell::Install() const {
    // The responder holds its own copy, so a local shell may go out of scope while it is still
    // answering.
    Shell copy = *this;
    SetResponder([copy](const std::string& line) { return copy.Answer(line); });
}

Shell StandardShell() {
    Shell shell;
    shell.outputs["show sys"] =
        "NAME ........ base-1\r\n"
        "MODE ........ router2\r\n"
        "ADSL ........ include\r\n"
        "ADSLMODE .... pppoe";
    shell.outputs["show status device"] =
        "LAN\r\n"
        "     MODE ......... switch\r\n"
        "SYSTEM\r\n"
        "     MODE ......... Include-TA\r\n"
        "     ADSL_MODEM ... internal";
    shell.outputs["show pppoe hub"] =
        "HUB ......... ether\r\n"
        "CHANGE ...... adsl";
    shell.modemId = "VXR27PL rev 1.2\r\nbuilt 2002";
    shell.lineState = "No DSL";
    return shell;
}

}  // namespace fake
