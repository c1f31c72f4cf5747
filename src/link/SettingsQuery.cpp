/*
 * Reads the WAN mode and the ATM entry by sending show commands and picking fields out of the text
 * replies. ReadBaseSettings logs in with the service account, lets QueryBaseSettings send the
 * commands and closes the connection; ReadWan and ReadAtm each parse their reply before another
 * command goes out. TryAdministratorLogin stands apart and uses the login's result alone.
 */
#include "link/SettingsQuery.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "link/CommandChannel.h"
#include "link/DeviceStateQuery.h"
#include "link/TextRoutines.h"
#include "state/WizardState.h"

namespace {

constexpr int FieldLimit = 128;

// The WAN entry's connection modes, in ModeCode order (as "entry wan 22 connection mode").
const char* const WanModeWords[] = {"dialup", "hub", "lan", "pppoe", "pppoa"};

// A field at the start of a line: a name inside a device or entry name is not taken.
bool LineField(const char* reply, const char* name, char (&value)[FieldLimit]) {
    // The line break in front keeps "VC" from matching inside "UPVCI", and the blank behind it
    // rules out longer names that begin the same way.
    const std::string atLineStart = std::string("\r\n") + name + " ";
    return FindReplyField(atLineStart.c_str(), reply, value, FieldLimit) == 1;
}

bool ReadNumber(const char* text, int32_t& number) {
    // Digits only, so a sign or blank is rejected; at most nine of them, so the largest value,
    // 999999999, fits int32_t.
    if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 9) return false;
    number = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    return true;
}

void ReadWan(const char* reply, BaseSettings& settings) {
    char value[FieldLimit];
    // Set first, so that a missing field or an unlisted word gives -1 and not an older value;
    // "pppoe" gives 3.
    settings.WanMode = -1;
    if (!LineField(reply, "MODE", value)) return;
    for (int32_t mode = 0; mode < static_cast<int32_t>(sizeof WanModeWords / sizeof *WanModeWords); ++mode)
        if (std::strcmp(value, WanModeWords[mode]) == 0) settings.WanMode = mode;
}

void ReadAtm(const char* reply, BaseSettings& settings) {
    char name[FieldLimit], vc[FieldLimit], vci[FieldLimit], vpi[FieldLimit];
    if (!LineField(reply, "NAME", name) || !LineField(reply, "VC", vc) || !LineField(reply, "UPVCI", vci) ||
        !LineField(reply, "UPVPI", vpi))
        return;
    // AtmVci may already be overwritten when the VPI turns out unreadable, so the ATM fields count
    // only once AtmRead is true.
    if (!ReadNumber(vci, settings.AtmVci) || !ReadNumber(vpi, settings.AtmVpi)) return;
    CopyText(settings.AtmName, name);
    // Every word other than "vcmulti" is taken as LLC.
    settings.AtmEncapsulation = std::strcmp(vc, "vcmulti") == 0 ? EncapsulationVcMux : EncapsulationLlc;
    settings.AtmRead = true;
}

template <size_t N>
std::string_view HeldField(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

}  // namespace

bool QueryBaseSettings(CommandChannel& channel, bool withModem, BaseSettings& settings) {
    if (channel.SendShellCommand("show wan 22", StateQueryTimeoutMs) != 0) return false;
    ReadWan(channel.Reply(), settings);
    // Cleared before the modem check, so a reused settings object does not keep an earlier true.
    settings.AtmRead = false;
    if (!withModem) return true;
    const int atm = channel.SendShellCommand("show atm 1", StateQueryTimeoutMs);
    if (atm == 0) ReadAtm(channel.Reply(), settings);
    // "ERROR: no ADSL modem" is the base's answer, not a failure.
    return atm == 0 || atm == 1;
}

ConnectResult ReadBaseSettings(bool withModem, BaseSettings& settings) {
    const ServiceAccountRecord& service = WizardState.ServiceAccount;
    BaseLink base;
    const ConnectResult login = base.Connect(HeldField(service.Id), HeldField(service.Password), false);
    if (login != ConnectOk) return login;
    const bool read = QueryBaseSettings(base.Channel(), withModem, settings);
    base.Close();
    // A login that worked but whose query failed is reported as ConnectFailed.
    return read ? ConnectOk : ConnectFailed;
}

ConnectResult TryAdministratorLogin(std::string_view password) {
    BaseLink base;
    const ConnectResult login = base.Connect("Admin", password, false);
    if (login == ConnectOk || login == ConnectRefused) base.Close();
    return login;
}
