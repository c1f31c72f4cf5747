/*
 * Lists what a registration would change on the base, by comparing the values found there with the
 * settings to be sent. ReadPageSettings and CheckRequestedPassword go first, because PlanChanges
 * needs the values read by the one and the verdict of the other. Both sides are brought to the
 * same words, numbers and UTF-8 text before they are compared. Entries the pages cannot carry out
 * stay in the list with a reason, and FirstCannot finds the first of them.
 */
#include "unattended/Plan.h"

#include <initializer_list>
#include <utility>

#include "link/Discovery.h"
#include "link/SettingsQuery.h"
#include "platform/Platform.h"
#include "state/WizardState.h"

// Everything is read into a local first, so a failed login leaves base as it was.
bool ReadPageSettings(ProbedBase& base, std::string& error) {
    BaseSettings read;
    const ConnectResult login = ReadBaseSettings(WizardState.ModemType != ModemNone, read);
    if (login != ConnectOk) {
        error = login == ConnectRefused ? "the base refused the service account when its settings were read"
                                        : "the base's settings (show wan 22, show atm 1) could not be read";
        return false;
    }
    // A negative mode becomes an empty text, which PlanChanges takes as no current value, so a
    // planned mode then shows up as a change.
    base.WanMode = read.WanMode < 0 ? "" : WanModeWord(read.WanMode);
    base.AtmRead = read.AtmRead;
    if (read.AtmRead) {
        // The name arrives in Shift-JIS; it is converted so that it can be compared with the
        // planned name, which PlanChanges converts the same way.
        base.Atm.Name = platform::SjisToUtf8(read.AtmName);
        base.Atm.Encapsulation = EncapsulationWord(read.AtmEncapsulation);
        base.Atm.Vci = read.AtmVci;
        base.Atm.Vpi = read.AtmVpi;
    }
    return true;
}

// True means the question was settled, not that the password is right: a refusal also returns true
// and becomes an entry with a reason in PlanChanges. False is left for a login that ended neither
// accepted nor refused.
bool CheckRequestedPassword(const UnattendedAnswers& answers, const ProbedBase& base, PasswordCheck& check,
                            std::string& error) {
    check = PasswordCheck::NotAsked;
    if (answers.Password.empty() || !base.AdminPasswordSet) return true;
    // The probe tried the same password first and the base took it: no second login.
    const std::string& probed = answers.AdminPassword.empty() ? answers.Password : answers.AdminPassword;
    // The probe's success counts only if it used this very password. With AdminPassword "a" and
    // Password "b" the probe tried "a", which says nothing about "b", so a login of its own
    // follows.
    if (probed == answers.Password && ProbeAcceptedAdministratorPassword()) {
        check = PasswordCheck::Accepted;
        return true;
    }
    switch (TryAdministratorLogin(answers.Password)) {
        case ConnectOk:
            check = PasswordCheck::Accepted;
            return true;
        case ConnectRefused:
            check = PasswordCheck::Refused;
            return true;
        default:
            error = "the base could not be reached to check the administrator password (Password)";
            return false;
    }
}

namespace {

// An empty text gives the default value, the same one that stands for ATM settings not read. Two
// empty texts therefore compare as equal, and an empty one differs from any real word.
SettingValue Word(std::string text) {
    if (text.empty()) return {};
    return {SettingValue::Word, std::move(text), 0};
}

SettingValue Number(long value) { return {SettingValue::Number, {}, value}; }

bool Same(const SettingValue& a, const SettingValue& b) {
    return a.Is == b.Is && a.Text == b.Text && a.Value == b.Value;
}

// The answers key behind a value the pages derive from several answers: the most
// specific one given.
std::string KeyOf(std::initializer_list<std::pair<bool, const char*>> keys) {
    // The first given entry wins, so callers list keys from the most specific to the least. With
    // Provider and Line given but neither Mode nor Method, the mode key is "Provider". The result
    // is empty when no answer is behind the value.
    for (const auto& [given, key] : keys)
        if (given) return key;
    return {};
}

const char* SettingPortWord(int32_t port) { return port == SettingPortAdsl ? "adsl" : "ether"; }

const char* ModemModeWord(int32_t mode) {
    switch (mode) {
        case SettingModemPppoe: return "pppoe";
        case SettingModemPppoa: return "pppoa";
        default: return "other";  // "disable", as the base event spells it
    }
}

constexpr const char* PasswordNotChanged =
    "the base has an administrator password, which the pages do not change, and it refused this one";
constexpr const char* NameNotChanged = "the base has an administrator password: the pages do not change its device name";

}  // namespace

// Entries for a base with an administrator password come first, then the settings in the order
// they were passed in.
std::vector<PlannedChange> PlanChanges(const ProbedBase& base, const std::vector<RegistrationSetting>& settings,
                                       const UnattendedAnswers& a, PasswordCheck password) {
    const std::string modeKey = KeyOf({{a.Mode.has_value(), "Mode"},
                                          {a.Method.has_value(), "Method"},
                                          {!a.Provider.empty(), "Provider"},
                                          {a.InternalModem.has_value(), "InternalModem"},
                                          {a.Line.has_value(), "Line"}});
    // Modem use is traced to these two answers only, so a given Mode or Provider is not named as
    // its cause.
    const std::string modemKey = KeyOf({{a.InternalModem.has_value(), "InternalModem"}, {a.Line.has_value(), "Line"}});
    // An ATM value is traced to its own key if that was answered, otherwise to the provider entry.
    const auto atmKey = [&a](bool given, const char* key) {
        return KeyOf({{given, key}, {!a.Provider.empty(), "Provider"}});
    };
    std::vector<PlannedChange> changes;
    // Equal values leave no entry, so a base that already has everything yields an empty list
    // unless a password is to be set or was refused.
    const auto add = [&changes](const char* setting, std::string key, SettingValue from, SettingValue to) {
        if (!Same(from, to)) changes.push_back({setting, std::move(key), std::move(from), std::move(to), false, {}});
    };

    // A base with an administrator password: the pages send neither password nor name.
    if (base.AdminPasswordSet) {
        // Accepted and NotAsked add nothing. Both values are left empty, so the password itself
        // never enters the list.
        if (password == PasswordCheck::Refused)
            changes.push_back({"admin_password", "Password", {}, {}, true, PasswordNotChanged});
        // The name is compared as answered, and an answer equal to the present name is no
        // obstacle.
        if (!a.DeviceName.empty() && a.DeviceName != base.DeviceName)
            changes.push_back({"device_name", "DeviceName", Word(base.DeviceName), Word(a.DeviceName), false, NameNotChanged});
    }
    for (const RegistrationSetting& s : settings) {
        // There is no default case: a setting whose Id is not handled here would be missing from
        // the plan without notice, so a new Id needs its own case.
        switch (s.Id) {
            case SettingId::AdminPassword:
                // A base without one gets one: always a change.
                changes.push_back({"admin_password", "Password", {}, {}, true, {}});
                break;
            case SettingId::DeviceName:
                add("device_name", a.DeviceName.empty() ? "" : "DeviceName", Word(base.DeviceName),
                    Word(platform::SjisToUtf8(s.Text.c_str())));
                break;
            case SettingId::Mode:
                add("mode", modeKey, Word(base.Mode), Word(ModeWord(s.Number)));
                break;
            case SettingId::WanMode:
                add("wan_mode", modeKey, Word(base.WanMode), Word(WanModeWord(s.Number)));
                break;
            case SettingId::ModemUse:
                add("modem_use", modemKey, Word(base.ModemUse), Word(s.Number ? "include" : "exclude"));
                break;
            case SettingId::PppoeHub:
                add("pppoe_hub", modeKey, Word(base.PppoeHub), Word(SettingPortWord(s.Number)));
                break;
            case SettingId::PppoeChange:
                add("pppoe_change", modeKey, Word(base.PppoeChange), Word(SettingPortWord(s.Number)));
                break;
            case SettingId::AtmName:
                // If the ATM settings were not read, the current value is empty and the planned
                // one is listed even where the base may already have it. The three ATM cases below
                // do the same.
                add("atm_name", atmKey(!a.AtmName.empty(), "AtmName"), base.AtmRead ? Word(base.Atm.Name) : SettingValue{},
                    Word(platform::SjisToUtf8(s.Text.c_str())));
                break;
            case SettingId::Encapsulation:
                add("encapsulation", atmKey(a.Encapsulation.has_value(), "Encapsulation"),
                    base.AtmRead ? Word(base.Atm.Encapsulation) : SettingValue{}, Word(EncapsulationWord(s.Number)));
                break;
            case SettingId::Vci:
                add("vci", atmKey(!a.Vci.empty(), "VCI"), base.AtmRead ? Number(base.Atm.Vci) : SettingValue{},
                    Number(s.Number));
                break;
            case SettingId::Vpi:
                add("vpi", atmKey(!a.Vpi.empty(), "VPI"), base.AtmRead ? Number(base.Atm.Vpi) : SettingValue{},
                    Number(s.Number));
                break;
            case SettingId::ModemMode:
                // Modes other than PPPoE and PPPoA share the word "other", so a switch between two
                // of them would not show as a change.
                add("modem_mode", modeKey, Word(base.ModemMode), Word(ModemModeWord(s.Number)));
                break;
        }
    }
    return changes;
}

// The pointer refers into the caller's vector and holds only while that is alive and unchanged;
// null means nothing stands in the way. A refused password is found before a name that cannot be
// changed, since PlanChanges adds it first.
const PlannedChange* FirstCannot(const std::vector<PlannedChange>& changes) {
    for (const PlannedChange& change : changes)
        if (!change.Cannot.empty()) return &change;
    return nullptr;
}
