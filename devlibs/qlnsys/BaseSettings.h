// Where the base is: the address handed over by the caller, else the environment
// (VARNOX_BASE_ADDRESS / VARNOX_BASE_PORT, for tests and the run command), else the
// settings file QLNSYS.INI beside this library:
//
//   [Base]
//   Address=192.0.2.1
//   Port=23
//
// With none of them the address is unknown and the caller's default applies.
#pragma once

#include <cstdint>
#include <string>

namespace qlnsys {

inline constexpr uint16_t kTelnetPort = 23;

class BaseSettings {
public:
    // False, with nothing changed, unless address is a dotted IPv4 address.
    bool SetAddress(const char* address);
    // The dotted address, or empty when none is known.
    std::string Address() const;
    uint16_t Port() const;
    void Forget() { setAddress_.clear(); }

    static std::string SettingsFilePath();

private:
    std::string setAddress_;
};

}  // namespace qlnsys
