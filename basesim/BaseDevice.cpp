/*
 * Checks configuration values, turns a configuration into key=value text and back, and keeps the
 * device's running and saved copies in step. Saving writes the running copy to the state file and
 * only then makes it the saved one; loading parses the file into a scratch copy and, if every line
 * is good, installs that in both. A load therefore discards earlier changes to the running copy.
 * The same value checks serve the state file parser and the command-line options.
 */
#include "BaseDevice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace basesim {
namespace {

bool OneOf(std::string_view v, std::initializer_list<std::string_view> allowed) {
    for (std::string_view a : allowed) {
        if (v == a) return true;
    }
    return false;
}

bool HasControlByte(std::string_view v) {
    // The unsigned type matters: as a signed char, a Shift-JIS byte such as 0x83 would be negative
    // and count as a control byte.
    for (unsigned char c : v) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

// Reads a whole file; false when it does not exist or cannot be read.
bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // A missing file leaves the message empty, which is how LoadSaved tells it from a real
        // failure; both return false.
        if (errno != ENOENT) error = path + ": " + std::strerror(errno);
        return false;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) error = path + ": read error";
    return ok;
}

// Writes beside the target and renames, so a reader (or a crash) never sees half a file.
// The file holds the administrator password, hence owner-only permissions.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    // The temporary file sits in the target's directory, so the rename stays within one file
    // system. The process id keeps two processes saving to the same path from sharing it.
    std::string temp = path + ".tmp." + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = temp + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // write may take only part of the data, so each pass resumes at the first unwritten byte. Any
    // failure but an interruption leaves the count short, which fails the check below.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the new name pointing at
    // an incomplete file.
    bool ok = done == text.size() && fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; otherwise the descriptor would
    // leak.
    ok = (close(fd) == 0) && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
    // The message is built before unlink, which may change errno.
    error = path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
}

}  // namespace

bool IsSysMode(std::string_view v) { return OneOf(v, {"router", "hub", "router2", "router3", "router4"}); }
bool IsWanMode(std::string_view v) { return OneOf(v, {"dialup", "hub", "lan", "pppoe", "pppoa"}); }
bool IsAdslUse(std::string_view v) { return OneOf(v, {"include", "exclude"}); }
bool IsAdslMode(std::string_view v) { return OneOf(v, {"pppoe", "pppoa", "disable"}); }
bool IsHubSide(std::string_view v) { return OneOf(v, {"adsl", "ether"}); }
bool IsAtmVc(std::string_view v) { return OneOf(v, {"llcencap", "vcmulti"}); }
bool IsModemKind(std::string_view v) { return OneOf(v, {"internal", "include", "none"}); }
bool IsBaseType(std::string_view v) { return OneOf(v, {"include-ta", "adapter", "other"}); }

// The limits count bytes, not characters: sixteen double-byte characters fill a device name.
bool IsDeviceName(std::string_view v) { return !v.empty() && v.size() <= 32 && !HasControlByte(v); }
bool IsAtmName(std::string_view v) { return !v.empty() && v.size() <= 127 && !HasControlByte(v); }

// An empty password passes, so the bare "admin_password=" line written when none is set loads
// again.
bool IsAdminPassword(std::string_view v) {
    if (v.size() > 64) return false;
    for (unsigned char c : v) {
        if (c <= 0x20 || c >= 0x7f || c == ',') return false;
    }
    return true;
}

bool ParseDecimal(std::string_view text, int& value) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow. Leading zeros count too: "0000000032" is refused.
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// Members are initialised in the order the class declares them, so running_ copies the
// configuration before saved_ moves it away. Swapping those declarations would break this.
BaseDevice::BaseDevice(BaseModel model, BaseConfig initial, std::string stateFile)
    : model_(std::move(model)), running_(initial), saved_(std::move(initial)),
      stateFile_(std::move(stateFile)) {}

bool BaseDevice::LoadSaved(std::string& error) {
    if (stateFile_.empty()) return true;
    std::string text;
    if (!ReadFile(stateFile_, text, error)) return error.empty();  // absent: keep the model's
    // Starting from the saved configuration lets keys absent from the file keep their values, and
    // a bad entry leaves both real copies untouched.
    BaseConfig loaded = saved_;
    if (!ParseStateFile(text, loaded, error)) {
        error = stateFile_ + ": " + error;
        return false;
    }
    saved_ = loaded;
    running_ = loaded;
    return true;
}

bool BaseDevice::Save(std::string& error) {
    // A failed write returns before the saved copy changes, so a restart still goes back to the
    // last successful save. Without a state file the save lives in memory only.
    if (!stateFile_.empty() && !WriteFileAtomically(stateFile_, FormatStateFile(running_), error)) {
        return false;
    }
    saved_ = running_;
    return true;
}

bool BaseDevice::CheckLogin(std::string_view id, std::string_view password) const {
    if (model_.hasServiceAccount && id == model_.serviceId && password == model_.servicePassword) {
        return true;
    }
    // The running password counts, so a change applies to the next login even before it is saved.
    return id == "Admin" && password == running_.adminPassword;
}

// Values need no escaping: the checks refuse line breaks, and the parser splits at the first '=',
// so the name "a=b" survives as "name=a=b". A key added here also needs an entry in
// ApplyStateEntry, or the next load fails.
std::string FormatStateFile(const BaseConfig& c) {
    std::string out = "# varnox-basesim saved configuration\n";
    auto put = [&out](const char* key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    put("name", c.name);
    put("mode", c.mode);
    put("adsl", c.adsl);
    put("adslmode", c.adslMode);
    put("pppoe_hub", c.pppoeHub);
    put("pppoe_change", c.pppoeChange);
    put("wan22_mode", c.wanMode);
    put("atm1_name", c.atmName);
    put("atm1_vc", c.atmVc);
    put("atm1_upvci", std::to_string(c.atmUpVci));
    put("atm1_upvpi", std::to_string(c.atmUpVpi));
    put("admin_password", c.adminPassword);
    return out;
}

namespace {

// Applies one "key=value" entry; false when the key is unknown or the value invalid.
bool ApplyStateEntry(std::string_view key, std::string_view value, BaseConfig& c) {
    struct Keyword {
        std::string_view key;
        std::string BaseConfig::*field;
        bool (*valid)(std::string_view);
    };
    // Each row ties a text key to the field it sets and the check it must pass. The two numeric
    // keys are handled after the loop because they need converting.
    static const Keyword keywords[] = {
        {"name", &BaseConfig::name, IsDeviceName},
        {"mode", &BaseConfig::mode, IsSysMode},
        {"adsl", &BaseConfig::adsl, IsAdslUse},
        {"adslmode", &BaseConfig::adslMode, IsAdslMode},
        {"pppoe_hub", &BaseConfig::pppoeHub, IsHubSide},
        {"pppoe_change", &BaseConfig::pppoeChange, IsHubSide},
        {"wan22_mode", &BaseConfig::wanMode, IsWanMode},
        {"atm1_name", &BaseConfig::atmName, IsAtmName},
        {"atm1_vc", &BaseConfig::atmVc, IsAtmVc},
        {"admin_password", &BaseConfig::adminPassword, IsAdminPassword},
    };
    for (const Keyword& k : keywords) {
        if (key != k.key) continue;
        if (!k.valid(value)) return false;
        c.*k.field = std::string(value);
        return true;
    }
    int number = 0;
    if (key == "atm1_upvci") {
        // The range is tested after parsing and before storing: "31" is a valid number but is
        // refused here, and the field keeps its value.
        if (!ParseDecimal(value, number) || number < kMinUpVci || number > kMaxUpVci) return false;
        c.atmUpVci = number;
        return true;
    }
    if (key == "atm1_upvpi") {
        if (!ParseDecimal(value, number) || number < kMinUpVpi || number > kMaxUpVpi) return false;
        c.atmUpVpi = number;
        return true;
    }
    return false;
}

}  // namespace

// Entries take effect as they are read, so a repeated key keeps its last value and a failure
// leaves the earlier lines applied. A caller that needs all or nothing passes a copy.
bool ParseStateFile(std::string_view text, BaseConfig& config, std::string& error) {
    int lineNo = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed must empty the text explicitly: npos + 1 wraps to 0, and
        // the loop would read the same line forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || !ApplyStateEntry(line.substr(0, eq), line.substr(eq + 1), config)) {
            error = "line " + std::to_string(lineNo) + ": bad entry";
            return false;
        }
    }
    return true;
}

}  // namespace basesim
