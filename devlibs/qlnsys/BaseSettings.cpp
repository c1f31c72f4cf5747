/*
 * Works out where the base is, trying sources in order on each call: for the address the one held
 * in the object, then the environment, then the INI file in the library's own directory. The port
 * has no held value and ends at kTelnetPort. Text from the environment or file is checked first,
 * so a malformed value falls through.
 */
#include "BaseSettings.h"

#include <cstdlib>

#include "common/Environment.h"
#include "common/Socket.h"
#include "platform/Platform.h"

namespace qlnsys {

namespace {

constexpr char kSection[] = "Base";
// Any object of this library tells where the library lives.
const char kModuleAnchor = 0;

std::string ReadSetting(const char* key) {
    char value[128] = {};
    const std::string path = BaseSettings::SettingsFilePath();
    if (path.empty()) return "";
    platform::ReadProfileString(kSection, key, "", value, sizeof value, path.c_str());
    return value;
}

// A port number 1..65535, or 0 for anything else.
uint16_t ParsePort(const std::string& text) {
    // Five digits at most keep strtol far from overflow: "70000" passes here and fails the range
    // test below, while "-1" and " 23" stop here.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return (n >= 1 && n <= 65535) ? static_cast<uint16_t>(n) : 0;
}

}  // namespace

std::string BaseSettings::SettingsFilePath() {
    const std::string dir = devlibs::ModuleDirectory(&kModuleAnchor);
    // An empty path makes ReadSetting skip the file; the bare name would no longer point beside
    // the library.
    return dir.empty() ? "" : dir + "QLNSYS.INI";
}

bool BaseSettings::SetAddress(const char* address) {
    if (!devlibs::IsDottedIPv4(address)) return false;
    setAddress_ = address;
    return true;
}

std::string BaseSettings::Address() const {
    if (!setAddress_.empty()) return setAddress_;
    // A malformed value is ignored, as if it were not there.
    for (const std::string& candidate : {devlibs::GetEnvVar("VARNOX_BASE_ADDRESS"), ReadSetting("Address")}) {
        if (devlibs::IsDottedIPv4(candidate.c_str())) return candidate;
    }
    return "";
}

uint16_t BaseSettings::Port() const {
    if (const uint16_t p = ParsePort(devlibs::GetEnvVar("VARNOX_BASE_PORT"))) return p;
    if (const uint16_t p = ParsePort(ReadSetting("Port"))) return p;
    return kTelnetPort;
}

}  // namespace qlnsys
