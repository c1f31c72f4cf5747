/*
 * Turns the wizard's record into a flat list whose order is the sending order: security texts,
 * mode, modem use and ports, ATM values, line mode. Which entries appear depends on the record
 * alone. Mode, ModemUse, both port settings and ModemMode are present in every list, so a choice
 * of "no modem" is written out as zeros.
 */
#include "pages/RegistrationSettings.h"

namespace {

// Stricter than the plain nonzero tests of UseInternalModem below: the type must be ModemInternal
// and the flag exactly 1.
bool InternalModemInUse(const WizardStateRecord& s) { return s.ModemType == ModemInternal && s.UseInternalModem == 1; }

RegistrationSetting Number(SettingId id, int32_t number) { return {id, number, false, {}}; }

RegistrationSetting Text(SettingId id, const char* text) { return {id, 0, false, text}; }

}  // namespace

std::vector<RegistrationSetting> RegistrationSettings(const WizardStateRecord& s) {
    std::vector<RegistrationSetting> settings;
    // Password and name: only on a base that still had no administrator password.
    if (s.SecurityState == SecurityNoPassword) {
        settings.push_back(Text(SettingId::AdminPassword, s.NewPassword));
        settings.push_back(Text(SettingId::DeviceName, s.DeviceName));
    }
    const bool throughModem = InternalModemInUse(s);
    settings.push_back({SettingId::Mode, s.SelectedMode, throughModem, {}});
    settings.push_back(Number(SettingId::WanMode, s.SelectedMode));
    if (s.ModemType == ModemNone) {
        settings.push_back(Number(SettingId::ModemUse, 0));
        settings.push_back(Number(SettingId::PppoeHub, SettingPortEther));
        settings.push_back(Number(SettingId::PppoeChange, SettingPortEther));
    } else {
        // The ADSL port goes with PPPoE through the internal modem only; PPPoA through it still
        // gives SettingPortEther.
        const int32_t port = throughModem && s.SelectedMode == ModePppoe ? SettingPortAdsl : SettingPortEther;
        settings.push_back(Number(SettingId::ModemUse, s.UseInternalModem != 0 ? 1 : 0));
        settings.push_back(Number(SettingId::PppoeHub, port));
        settings.push_back(Number(SettingId::PppoeChange, port));
        if (s.UseInternalModem != 0) {
            settings.push_back(Text(SettingId::AtmName, s.AtmSetting.Name));
            settings.push_back(Number(SettingId::Encapsulation, s.AtmSetting.Encapsulation));
            settings.push_back(Number(SettingId::Vci, s.AtmSetting.Vci));
            settings.push_back(Number(SettingId::Vpi, s.AtmSetting.Vpi));
        }
    }
    // Stays disabled unless the internal modem carries PPPoE or PPPoA. PPPoA through it gives
    // ModemMode 2 with both ports 0; PPPoE gives 1 and 1.
    int32_t lineMode = SettingModemDisabled;
    if (throughModem && s.SelectedMode == ModePppoe) lineMode = SettingModemPppoe;
    if (throughModem && s.SelectedMode == ModePppoa) lineMode = SettingModemPppoa;
    settings.push_back(Number(SettingId::ModemMode, lineMode));
    return settings;
}
