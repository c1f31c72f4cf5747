// The simulated base: its fixed model (what hardware it is) and its configuration
// (what the shell commands change). The running configuration changes at once; the saved
// one is what "save sys" stored and what a restart comes back with.
#pragma once

#include <string>
#include <string_view>

namespace basesim {

struct BaseModel {
    std::string modem = "internal";      // internal | include | none
    std::string baseType = "include-ta"; // include-ta | adapter | other
    std::string modemId = "VXR27PL ADSL MODEM Ver1.20";
    std::string lineState = "CE DOWN=8064kbps UP=1024kbps";
    bool hasServiceAccount = false;
    std::string serviceId;
    std::string servicePassword;

    bool HasModem() const { return modem != "none"; }
};

struct BaseConfig {
    std::string name = "VARNOX";
    std::string mode = "router";
    std::string adsl = "exclude";
    std::string adslMode = "disable";
    std::string pppoeHub = "ether";
    std::string pppoeChange = "ether";
    std::string wanMode = "lan";   // WAN entry 22
    std::string atmName = "ADSL";  // ATM entry 1
    std::string atmVc = "llcencap";
    int atmUpVci = 32;
    int atmUpVpi = 0;
    std::string adminPassword;     // empty: no administrator password set
};

// Value checks shared by the command line, the state file and the shell, so that all
// three accept exactly the same configurations.
bool IsSysMode(std::string_view v);
bool IsWanMode(std::string_view v);
bool IsAdslUse(std::string_view v);
bool IsAdslMode(std::string_view v);
bool IsHubSide(std::string_view v);
bool IsAtmVc(std::string_view v);
bool IsModemKind(std::string_view v);
bool IsBaseType(std::string_view v);
// Device name: 1..32 bytes; ATM entry name: 1..127 bytes. Bytes are kept as received
// (Shift-JIS from the wizard), only control bytes are refused.
bool IsDeviceName(std::string_view v);
bool IsAtmName(std::string_view v);
// Administrator password: 0..64 printable ASCII bytes, no blank and no comma (the
// password command separates its fields with commas).
bool IsAdminPassword(std::string_view v);
constexpr int kMinUpVci = 32, kMaxUpVci = 1023, kMinUpVpi = 0, kMaxUpVpi = 255;
// Decimal digits only (no sign), at most 9 of them; false otherwise.
bool ParseDecimal(std::string_view text, int& value);

class BaseDevice {
public:
    BaseDevice(BaseModel model, BaseConfig initial, std::string stateFile);

    // Loads the state file when one is named and exists. false with a message when it
    // exists but cannot be read or holds a bad entry.
    bool LoadSaved(std::string& error);
    // Stores the running configuration as the saved one, and in the state file.
    bool Save(std::string& error);
    // A restart: the running configuration becomes the saved one again.
    void Restart() { running_ = saved_; }

    const BaseModel& Model() const { return model_; }
    BaseConfig& Running() { return running_; }
    const BaseConfig& Saved() const { return saved_; }

    bool CheckLogin(std::string_view id, std::string_view password) const;

private:
    BaseModel model_;
    BaseConfig running_;
    BaseConfig saved_;
    std::string stateFile_;
};

// The state file's text for a configuration, and back.
std::string FormatStateFile(const BaseConfig& config);
bool ParseStateFile(std::string_view text, BaseConfig& config, std::string& error);

}  // namespace basesim
