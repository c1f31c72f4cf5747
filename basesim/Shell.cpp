/*
 * Interprets one command line against the device and returns the text to print plus what follows:
 * prompt, close or restart. Run sends lines that start with AT to Modem; others are split at
 * blanks and matched against the command table, whose handler gets the remaining words and the raw
 * text behind them. The setters write straight into the config returned by device_.Running(),
 * which the show commands read, and SaveSys is the one command that calls device_.Save. Handlers
 * check their input before they write, so a refused command leaves the setting as it was.
 */
#include "Shell.h"

#include <algorithm>
#include <cstdio>

namespace basesim {
namespace {

// The text is a view into the line being split, so a Word must not outlive that line.
struct Word {
    std::string_view text;
    size_t offset;
};

// Words are separated by runs of blanks; their offsets let a command take the raw rest
// of the line (names and passwords keep their bytes).
std::vector<Word> SplitWords(std::string_view line) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        i = line.find_first_not_of(' ', i);
        if (i == std::string_view::npos) break;
        // The last word has no blank after it: find then gives npos, which min cuts down to the
        // end of the line.
        size_t end = std::min(line.find(' ', i), line.size());
        words.push_back({line.substr(i, end - i), i});
        i = end;
    }
    return words;
}

// Refusals use After::Prompt too, so a bad command never ends the connection. Done prints nothing:
// a setting that was accepted shows just the next prompt.
ShellResult Output(std::string text) { return {std::move(text), ShellResult::After::Prompt}; }
ShellResult Fail(std::string_view reason) { return Output("ERROR: " + std::string(reason) + "\r\n"); }
ShellResult Done() { return Output(""); }

// "NAME ........ value": the name, a blank, a dot leader and the value.
std::string Field(std::string_view name, std::string_view value, std::string_view indent = {}) {
    // Pads short names so that the values line up: NAME gets 8 dots and ADSLMODE 4. From 9
    // characters on the leader stays at 3, which also keeps the unsigned subtraction from wrapping
    // for long names.
    size_t dots = name.size() < 9 ? 12 - name.size() : 3;
    return std::string(indent) + std::string(name) + " " + std::string(dots, '.') + " " +
           std::string(value) + "\r\n";
}

// Any type other than the two tested, an unknown one included, is reported as Router.
std::string BaseTypeText(const std::string& type) {
    if (type == "include-ta") return "Include-TA";
    if (type == "adapter") return "Adapter";
    return "Router";
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "yyyy/mm/dd-hh:nn:ss", every field with its digits, and a date that exists.
bool IsClockText(std::string_view t) {
    // The length test must come first: it makes the fixed indexes here and the substr positions
    // below valid.
    if (t.size() != 19 || t[4] != '/' || t[7] != '/' || t[10] != '-' || t[13] != ':' || t[16] != ':') {
        return false;
    }
    int y, mo, d, h, mi, s;
    if (!ParseDecimal(t.substr(0, 4), y) || !ParseDecimal(t.substr(5, 2), mo) ||
        !ParseDecimal(t.substr(8, 2), d) || !ParseDecimal(t.substr(11, 2), h) ||
        !ParseDecimal(t.substr(14, 2), mi) || !ParseDecimal(t.substr(17, 2), s)) {
        return false;
    }
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Has to precede the table lookup, since mo - 1 indexes kDays.
    if (y < 1970 || y > 2037 || mo < 1 || mo > 12) return false;
    // February gains its extra day here: 2000/02/29 passes because 2000 divides by 400, while
    // 2023/02/29 fails with days at 28.
    int days = kDays[mo - 1] + (mo == 2 && IsLeapYear(y) ? 1 : 0);
    return d >= 1 && d <= days && h <= 23 && mi <= 59 && s <= 59;
}

// Both letters must have the same case, and nothing may stand before them: "At" or a leading blank
// makes it an ordinary shell line. A shell command whose name began with "at" could never be
// reached.
bool IsModemLine(std::string_view line) {
    return line.size() >= 2 && (line.starts_with("AT") || line.starts_with("at"));
}

// The information lines come first, without a leading line break, then a blank line and OK: one
// line "x" gives "x\r\n\r\nOK\r\n".
std::string ModemAnswer(const std::vector<std::string>& lines) {
    if (lines.empty()) return "\r\nOK\r\n";
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return out + "\r\n\r\nOK\r\n";
}

constexpr std::string_view kModemError = "\r\nERROR\r\n";

}  // namespace

// Run takes the first entry whose words all match, so an entry that is the beginning of a longer
// one would have to stand after it. Words are compared whole, which is why "sys adsl" and "sys
// adslmode" do not clash.
const std::vector<Shell::Command>& Shell::Commands() {
    static const std::vector<Command> commands = {
        {{"show", "sys"}, &Shell::ShowSys},
        {{"show", "status", "device"}, &Shell::ShowStatusDevice},
        {{"show", "pppoe", "hub"}, &Shell::ShowPppoeHub},
        {{"show", "wan"}, &Shell::ShowWan},
        {{"show", "atm"}, &Shell::ShowAtm},
        {{"help"}, &Shell::Help},
        {{"admin"}, &Shell::Admin},
        {{"sys", "name"}, &Shell::SysName},
        {{"time"}, &Shell::Time},
        {{"sys", "mode"}, &Shell::SysMode},
        {{"entry", "wan"}, &Shell::EntryWan},
        {{"sys", "adsl"}, &Shell::SysAdsl},
        {{"pppoe", "hub"}, &Shell::PppoeHub},
        {{"pppoe", "change"}, &Shell::PppoeChange},
        {{"entry", "atm"}, &Shell::EntryAtm},
        {{"sys", "adslmode"}, &Shell::SysAdslMode},
        {{"save", "sys"}, &Shell::SaveSys},
        {{"reboot"}, &Shell::Reboot},
        {{"exit"}, &Shell::Exit},
        {{"logout"}, &Shell::Exit},
    };
    return commands;
}

ShellResult Shell::Run(std::string_view line) {
    // Comes before the split, so a modem command keeps its blanks and is not looked up in the
    // table.
    if (IsModemLine(line)) return Modem(line.substr(2));
    std::vector<Word> words = SplitWords(line);
    if (words.empty()) return Done();  // the empty command: just the prompt
    for (const Command& c : Commands()) {
        // std::equal reads as many typed words as the entry has, so shorter lines must be skipped
        // first.
        if (words.size() < c.words.size()) continue;
        if (!std::equal(c.words.begin(), c.words.end(), words.begin(),
                        [](std::string_view w, const Word& x) { return w == x.text; })) {
            continue;
        }
        Args args;
        for (size_t i = c.words.size(); i < words.size(); ++i) args.words.push_back(words[i].text);
        // Starts at the first argument and runs to the end of the line, trailing blanks included.
        // For "sys name My  Base" the offset is 9 and rest is "My  Base" with both blanks, which
        // the separate words would lose.
        if (!args.words.empty()) args.rest = line.substr(words[c.words.size()].offset);
        return (this->*c.run)(args);
    }
    return Fail("unknown command");
}

std::string Shell::ErrorReply(std::string_view line, std::string_view reason) {
    if (IsModemLine(line)) return std::string(kModemError);
    return "ERROR: " + std::string(reason) + "\r\n";
}

ShellResult Shell::ShowSys(const Args& a) {
    if (!a.words.empty()) return Fail("too many values");
    const BaseConfig& c = device_.Running();
    return Output(Field("NAME", c.name) + Field("MODE", c.mode) + Field("ADSL", c.adsl) +
                  Field("ADSLMODE", c.adslMode));
}

ShellResult Shell::ShowStatusDevice(const Args& a) {
    if (!a.words.empty()) return Fail("too many values");
    const BaseModel& m = device_.Model();
    const std::string_view indent = "     ";
    // The wireless block has a MODE line too; readers pin the system's to its block.
    return Output("WIRELESS\r\n" + Field("MODE", "11g", indent) + Field("CHANNEL", "11", indent) +
                  "SYSTEM\r\n" + Field("MODE", BaseTypeText(m.baseType), indent) +
                  Field("ADSL_MODEM", m.modem, indent));
}

ShellResult Shell::ShowPppoeHub(const Args& a) {
    if (!a.words.empty()) return Fail("too many values");
    const BaseConfig& c = device_.Running();
    return Output(Field("HUB", c.pppoeHub) + Field("CHANGE", c.pppoeChange));
}

ShellResult Shell::ShowWan(const Args& a) {
    if (a.words.size() != 1) return Fail(a.words.empty() ? "missing value" : "too many values");
    // Entry numbers are compared as text, so "022" is no such entry.
    if (a.words[0] != "22") return Fail("no such entry");
    return Output(Field("ENTRY", "22") + Field("MODE", device_.Running().wanMode));
}

ShellResult Shell::ShowAtm(const Args& a) {
    if (a.words.size() != 1) return Fail(a.words.empty() ? "missing value" : "too many values");
    // The argument count is checked before the modem here; EntryAtm does it the other way round,
    // so without a modem a bare "show atm" reports a missing value but a bare "entry atm" reports
    // no ADSL modem.
    if (!device_.Model().HasModem()) return Fail("no ADSL modem");
    if (a.words[0] != "1") return Fail("no such entry");
    const BaseConfig& c = device_.Running();
    return Output(Field("ENTRY", "1") + Field("NAME", c.atmName) + Field("VC", c.atmVc) +
                  Field("UPVCI", std::to_string(c.atmUpVci)) + Field("UPVPI", std::to_string(c.atmUpVpi)));
}

// This text is written by hand, apart from the command table and the limits EntryAtm checks; a
// change to either must be repeated here.
ShellResult Shell::Help(const Args&) {
    return Output(
        "show sys | show status device | show pppoe hub | show wan 22 | show atm 1\r\n"
        "admin <old>,<new>,<new> | sys name <text> | time yyyy/mm/dd-hh:nn:ss\r\n"
        "sys mode router|hub|router2|router3|router4\r\n"
        "entry wan 22 connection mode dialup|hub|lan|pppoe|pppoa\r\n"
        "sys adsl include|exclude | pppoe hub|change adsl|ether\r\n"
        "entry atm 1 name <text> | vc llcencap|vcmulti | upvci 32-1023 | upvpi 0-255\r\n"
        "sys adslmode pppoe|pppoa|disable | save sys | reboot | exit | AT<command>\r\n");
}

ShellResult Shell::Admin(const Args& a) {
    // Works on the raw text, so blanks around the commas count as part of the passwords. Exactly
    // two commas are accepted, hence no password given here can contain one.
    std::string_view rest = a.rest;
    size_t first = rest.find(',');
    size_t second = first == std::string_view::npos ? first : rest.find(',', first + 1);
    if (second == std::string_view::npos || rest.find(',', second + 1) != std::string_view::npos) {
        return Fail("usage: admin <old>,<new>,<new>");
    }
    std::string_view oldPassword = rest.substr(0, first);
    // For "old,new,new" first is 3 and second is 7, so this takes 3 characters from position 4.
    std::string_view newPassword = rest.substr(first + 1, second - first - 1);
    std::string_view repeated = rest.substr(second + 1);
    BaseConfig& c = device_.Running();
    if (oldPassword != c.adminPassword) return Fail("password incorrect");
    if (newPassword != repeated) return Fail("new passwords differ");
    if (!IsAdminPassword(newPassword)) return Fail("invalid password");
    c.adminPassword = std::string(newPassword);
    return Done();
}

ShellResult Shell::SysName(const Args& a) {
    // Uses rest rather than the words, so a name may hold several blanks and there is no "too many
    // values" case.
    if (a.rest.empty()) return Fail("missing value");
    if (!IsDeviceName(a.rest)) return Fail("invalid name");
    device_.Running().name = std::string(a.rest);
    return Done();
}

// The time is only checked for form and range; nothing is written to the config.
ShellResult Shell::Time(const Args& a) {
    if (a.words.size() != 1) return Fail(a.words.empty() ? "missing value" : "too many values");
    if (!IsClockText(a.words[0])) return Fail("invalid time");
    return Done();
}

// The field is a reference into the running config and is assigned only after all checks pass.
// Validity comes before the modem check, so a misspelt value gets "invalid value" on every model.
ShellResult Shell::SetKeyword(const Args& a, std::string& field, bool (*valid)(std::string_view),
                              std::string_view adslOnlyValue, std::string_view adslOnlyValue2) {
    if (a.words.size() != 1) return Fail(a.words.empty() ? "missing value" : "too many values");
    std::string_view value = a.words[0];
    if (!valid(value)) return Fail("invalid value");
    // Without a first ADSL-only value the modem check is off, whatever the second one holds. An
    // unused second value is empty and cannot match, because words from the split are never empty.
    bool needsModem = !adslOnlyValue.empty() && (value == adslOnlyValue || value == adslOnlyValue2);
    if (needsModem && !device_.Model().HasModem()) return Fail("no ADSL modem");
    field = std::string(value);
    return Done();
}

ShellResult Shell::SysMode(const Args& a) { return SetKeyword(a, device_.Running().mode, IsSysMode); }

ShellResult Shell::EntryWan(const Args& a) {
    if (a.words.empty()) return Fail("missing value");
    if (a.words[0] != "22") return Fail("no such entry");
    if (a.words.size() < 3 || a.words[1] != "connection" || a.words[2] != "mode") {
        return Fail("usage: entry wan 22 connection mode <mode>");
    }
    // Drops "22 connection mode" and leaves the value for SetKeyword, which also reports a missing
    // or surplus one. The size test above makes the + 3 valid; rest can stay empty since
    // SetKeyword does not read it.
    Args value{{a.words.begin() + 3, a.words.end()}, {}};
    return SetKeyword(value, device_.Running().wanMode, IsWanMode);
}

ShellResult Shell::SysAdsl(const Args& a) {
    return SetKeyword(a, device_.Running().adsl, IsAdslUse, "include");
}

ShellResult Shell::PppoeHub(const Args& a) {
    return SetKeyword(a, device_.Running().pppoeHub, IsHubSide, "adsl");
}

ShellResult Shell::PppoeChange(const Args& a) {
    return SetKeyword(a, device_.Running().pppoeChange, IsHubSide, "adsl");
}

ShellResult Shell::EntryAtm(const Args& a) {
    if (!device_.Model().HasModem()) return Fail("no ADSL modem");
    if (a.words.empty()) return Fail("missing value");
    if (a.words[0] != "1") return Fail("no such entry");
    if (a.words.size() < 2) return Fail("usage: entry atm 1 name|vc|upvci|upvpi <value>");
    std::string_view setting = a.words[1];
    Args value{{a.words.begin() + 2, a.words.end()}, {}};
    BaseConfig& c = device_.Running();
    if (setting == "name") {
        // The name is the raw rest of the line: it may hold blanks and Shift-JIS bytes.
        std::string_view rest = a.rest.substr(a.rest.find("name") + 4);
        // If only blanks are left, find_first_not_of gives npos; min turns that into the full
        // size, so rest becomes empty and is refused below.
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        if (rest.empty()) return Fail("missing value");
        if (!IsAtmName(rest)) return Fail("invalid name");
        c.atmName = std::string(rest);
        return Done();
    }
    if (setting == "vc") return SetKeyword(value, c.atmVc, IsAtmVc);
    bool vci = setting == "upvci";
    if (!vci && setting != "upvpi") return Fail("usage: entry atm 1 name|vc|upvci|upvpi <value>");
    if (value.words.size() != 1) return Fail(value.words.empty() ? "missing value" : "too many values");
    int number = 0;
    if (!ParseDecimal(value.words[0], number)) return Fail("invalid value");
    int low = vci ? kMinUpVci : kMinUpVpi, high = vci ? kMaxUpVci : kMaxUpVpi;
    if (number < low || number > high) return Fail("value out of range");
    (vci ? c.atmUpVci : c.atmUpVpi) = number;
    return Done();
}

ShellResult Shell::SysAdslMode(const Args& a) {
    // Both connection values need a modem; "disable" is not among them and so is not held to that
    // check.
    return SetKeyword(a, device_.Running().adslMode, IsAdslMode, "pppoe", "pppoa");
}

ShellResult Shell::SaveSys(const Args& a) {
    if (!a.words.empty()) return Fail("too many values");
    std::string error;
    if (!device_.Save(error)) {
        // The detailed reason goes to the simulator's stderr; the client is told only that the
        // save failed.
        std::fprintf(stderr, "varnox-basesim: save sys: %s\n", error.c_str());
        return Fail("save failed");
    }
    return Done();
}

// Restarts nothing itself: the After value asks the caller to do so.
ShellResult Shell::Reboot(const Args& a) {
    if (!a.words.empty()) return Fail("too many values");
    return {"Restarting system.\r\n", ShellResult::After::Restart};
}

// Ignores its arguments, unlike reboot, so "exit now" closes the connection too.
ShellResult Shell::Exit(const Args&) { return {"", ShellResult::After::Close}; }

// Gets the text after "AT" and compares it exactly: a bare "AT" arrives empty and is answered OK,
// while "atz" or a trailing blank ends in the error. Without a modem even the bare "AT" is
// refused.
ShellResult Shell::Modem(std::string_view command) {
    if (!device_.Model().HasModem()) return Output(std::string(kModemError));
    const BaseModel& m = device_.Model();
    if (command.empty() || command == "Z") return Output(ModemAnswer({}));
    if (command == "~I98" || command == "I") return Output(ModemAnswer({m.modemId}));
    if (command == "~I99") return Output(ModemAnswer({m.lineState}));
    return Output(std::string(kModemError));
}

}  // namespace basesim
