/*
 * Turns the command line into a SimOptions, on top of the defaults that structure already holds.
 * ParseOptions splits the arguments into names and values, and ApplyOption sends each pair to the
 * check or parser for that option. Options apply in order: a repeated one replaces the earlier
 * value, except for faults, which accumulate. A failure stops the parsing but leaves the options
 * before it applied.
 */
#include "Options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace basesim {

// The defaults quoted here repeat the initial values of the settings structures by hand, so a
// change there must be made here as well.
const char* const kUsage =
    "usage: varnox-basesim [options]\n"
    "A VARNOX base station's telnet command shell, for tests and trials.\n"
    "\n"
    "  --listen ADDR:PORT        IPv4 address and port (default 127.0.0.1:2323; port 0 = any free)\n"
    "  --port-file FILE          write the port there once listening\n"
    "  --state FILE              saved configuration: loaded if present, written by \"save sys\"\n"
    "  --transcript FILE         append a JSON line per login, command line and restart\n"
    "  --service-account ID:PW   the service account (none by default)\n"
    "  --admin-password PW       administrator password already set (default: none)\n"
    "  --modem internal|include|none       ADSL modem of the model (default internal)\n"
    "  --base-type include-ta|adapter|other (default include-ta)\n"
    "  --modem-id TEXT           the modem's answer to ~I98\n"
    "  --line-state TEXT         the modem's answer to ~I99 (\"No DSL\", \"CE ...\", ...)\n"
    "  --name TEXT               device name (default VARNOX)\n"
    "  --mode router|hub|router2|router3|router4 (default router)\n"
    "  --adsl include|exclude    (default exclude)\n"
    "  --adslmode pppoe|pppoa|disable (default disable)\n"
    "  --pppoe-hub adsl|ether, --pppoe-change adsl|ether (default ether)\n"
    "  --restart-seconds N       time a restart takes (default 2; fractions allowed;\n"
    "                            negative or \"never\": the base does not come back)\n"
    "  --fault COMMAND=KIND[:N]  repeatable; KIND: error, silent, drop, garbage[:bytes],\n"
    "                            huge[:bytes], drip[:ms per byte], delay[:ms];\n"
    "                            \"login=silent\": no login prompt, nothing answered\n"
    "  --reply-delay-ms N        delay every command's reply by N ms\n"
    "  --login-seconds N|never   close a connection not logged in after N s (default 60)\n"
    "  --idle-seconds N|never    close a logged-in connection after N s without traffic\n"
    "                            (default 1800; fractions allowed in both)\n"
    "  --help                    this text\n";

namespace {

bool ParseListen(std::string_view text, ServerSettings& s) {
    size_t colon = text.rfind(':');
    int port = 0;
    // ParseDecimal lets through up to nine digits, so the upper bound keeps the cast below from
    // wrapping: 65536 would become 0, which means any free port.
    if (colon == std::string_view::npos || !ParseDecimal(text.substr(colon + 1), port) || port > 65535) {
        return false;
    }
    s.address = std::string(text.substr(0, colon));
    s.port = static_cast<uint16_t>(port);
    // Only an empty address is refused here; whether it is a valid IPv4 address shows when the
    // server starts to listen.
    return !s.address.empty();
}

bool ParseRestart(std::string_view text, int64_t& ms) {
    if (text == "never") {
        ms = -1;
        return true;
    }
    // strtod needs a terminated string, which a view does not promise.
    std::string copy(text);
    char* end = nullptr;
    double seconds = std::strtod(copy.c_str(), &end);
    // Empty text needs its own test, because strtod then stops at the terminator just as it does
    // after a good number. "2s" fails on the leftover letter, and "nan" and "inf" fail the finite
    // test. The longest restart is one day.
    if (copy.empty() || *end != '\0' || !std::isfinite(seconds) || seconds > 86400.0) return false;
    // "0.5" becomes 500 ms, and every negative number becomes the same -1 as "never".
    ms = seconds < 0 ? -1 : static_cast<int64_t>(std::llround(seconds * 1000.0));
    return true;
}

// A time limit in seconds (fractions allowed, above zero) or "never".
bool ParseLimit(std::string_view text, uint64_t& us) {
    if (text == "never") {
        us = kNoLimit;
        return true;
    }
    std::string copy(text);
    char* end = nullptr;
    double seconds = std::strtod(copy.c_str(), &end);
    // Written as a negation so that NaN, for which every comparison is false, is refused as well;
    // infinity fails the upper bound.
    if (copy.empty() || *end != '\0' || !(seconds > 0.0) || seconds > 86400.0) return false;
    // A tiny limit such as 0.0000001 s rounds to 0 µs, which would expire at once, so it is raised
    // to 1.
    us = std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(seconds * 1e6)));
    return true;
}

bool ParseServiceAccount(std::string_view text, BaseModel& m) {
    // The first colon splits the text, so the password may contain more: "svc:a:b" gives the id
    // "svc" and the password "a:b". The id must not be empty, but the password may be.
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    m.hasServiceAccount = true;
    m.serviceId = std::string(text.substr(0, colon));
    m.servicePassword = std::string(text.substr(colon + 1));
    return true;
}

// Copies a keyword value after checking it.
bool SetChecked(std::string_view value, std::string& field, bool (*valid)(std::string_view)) {
    if (!valid(value)) return false;
    field = std::string(value);
    return true;
}

// Lets free-text options share SetChecked with the checked ones; an empty value passes too.
bool AnyText(std::string_view) { return true; }

// Returns false with an empty message when a value is bad and no details were given; ParseOptions
// then names the option.
bool ApplyOption(std::string_view name, std::string_view value, SimOptions& o, std::string& error) {
    BaseConfig& c = o.config;
    BaseModel& m = o.model;
    int number = 0;
    if (name == "--listen") return ParseListen(value, o.server);
    if (name == "--port-file") return SetChecked(value, o.server.portFile, AnyText);
    if (name == "--state") return SetChecked(value, o.stateFile, AnyText);
    if (name == "--transcript") return SetChecked(value, o.transcriptFile, AnyText);
    if (name == "--service-account") return ParseServiceAccount(value, m);
    if (name == "--admin-password") return SetChecked(value, c.adminPassword, IsAdminPassword);
    if (name == "--modem") return SetChecked(value, m.modem, IsModemKind);
    if (name == "--base-type") return SetChecked(value, m.baseType, IsBaseType);
    if (name == "--modem-id") return SetChecked(value, m.modemId, AnyText);
    if (name == "--line-state") return SetChecked(value, m.lineState, AnyText);
    if (name == "--name") return SetChecked(value, c.name, IsDeviceName);
    if (name == "--mode") return SetChecked(value, c.mode, IsSysMode);
    if (name == "--adsl") return SetChecked(value, c.adsl, IsAdslUse);
    if (name == "--adslmode") return SetChecked(value, c.adslMode, IsAdslMode);
    if (name == "--pppoe-hub") return SetChecked(value, c.pppoeHub, IsHubSide);
    if (name == "--pppoe-change") return SetChecked(value, c.pppoeChange, IsHubSide);
    if (name == "--restart-seconds") return ParseRestart(value, o.server.restartMs);
    if (name == "--login-seconds") return ParseLimit(value, o.limits.loginUs);
    if (name == "--idle-seconds") return ParseLimit(value, o.limits.idleUs);
    if (name == "--reply-delay-ms") {
        if (!ParseDecimal(value, number)) return false;
        // ParseDecimal admits no sign and at most nine digits, so the cast cannot change the
        // number.
        o.replyDelayMs = static_cast<uint32_t>(number);
        return true;
    }
    if (name == "--fault") {
        Fault fault;
        if (!ParseFault(value, fault, error)) return false;
        // Appending keeps the command-line order, which decides the winner when several faults
        // match a line.
        o.faults.push_back(std::move(fault));
        return true;
    }
    error = "unknown option " + std::string(name);
    return false;
}

}  // namespace

bool ParseOptions(int argc, char** argv, SimOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Help ends the parsing at once, so later arguments are not checked, but an error before
        // it is still reported. After an option that awaits a value, "--help" is taken as that
        // value.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
        // Both "--name VALUE" and "--name=VALUE".
        std::string_view name = arg, value;
        // Only the first '=' separates name and value, so "--fault=login=silent" gives "--fault"
        // and "login=silent".
        if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, so "--restart-seconds -1" works.
            // Advancing the index keeps it from being read as an option on the next pass.
            value = argv[++i];
        } else {
            error = "missing value for " + std::string(arg);
            return false;
        }
        if (!ApplyOption(name, value, options, error)) {
            // Never repeat a value back: it may be a password.
            if (error.empty()) error = "bad value for " + std::string(name);
            return false;
        }
    }
    return true;
}

}  // namespace basesim
