#include "link/BaseLink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>

#include "link/Binding.h"
#include "link/DeviceStateQuery.h"
#include "link/LinkHost.h"
#include "link/TextRoutines.h"
#include "platform/Platform.h"
#include "state/MessageText.h"
#include "state/WizardState.h"

namespace {

constexpr const char* StatusSearching = "%sの検索";

// The line buffer the base's shell takes a setting in.
constexpr size_t SettingTextSize = 320;

// Indexed by ModeCode.
constexpr int ModeCount = 5;
const char* const SysModeCommands[ModeCount] = {
    "sys mode router", "sys mode hub", "sys mode router2", "sys mode router3", "sys mode router4",
};
const char* const WanModeCommands[ModeCount] = {
    "entry wan 22 connection mode dialup", "entry wan 22 connection mode hub",
    "entry wan 22 connection mode lan",    "entry wan 22 connection mode pppoe",
    "entry wan 22 connection mode pppoa",
};

bool KnownMode(int32_t mode) { return mode >= 0 && mode < ModeCount; }

// The command text, or empty when it does not fit the base's line whole.
template <class... Args>
std::string SettingText(const char* format, Args... args) {
    char text[SettingTextSize];
    const int n = std::snprintf(text, sizeof text, format, args...);
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) return {};
    return text;
}

// An account field as the library takes it: the bytes as given, terminated.
template <size_t N>
void CopyAccountField(char (&dst)[N], std::string_view src) {
    const size_t n = std::min(src.size(), N - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

const char* PortName(PppoePort port) { return port == PppoePort::Adsl ? "adsl" : "ether"; }

// A pause given to the base, the application answering meanwhile at the host's interval
// as during a command's wait (a screen reader's questions, the windows' repaints).
void PauseAnswering(uint32_t pauseMs) {
    const int intervalMs = CurrentLinkHost().CommandWaitIntervalMs();
    if (intervalMs <= 0) {
        platform::SleepMs(pauseMs);
        return;
    }
    // At its start and its end too: no gap longer than the interval before the next
    // wait's first call. What it returns changes nothing: the connection is closed.
    const uint32_t start = platform::TickCount();
    CurrentLinkHost().WhileCommandWaits();
    for (uint32_t elapsed = 0; elapsed < pauseMs; elapsed = platform::ElapsedMs(start)) {
        platform::SleepMs(std::min(static_cast<uint32_t>(intervalMs), pauseMs - elapsed));
        CurrentLinkHost().WhileCommandWaits();
    }
}

}  // namespace

// The library's open (the TCP connect and the login: up to 15 s against a base that
// takes the connection but never answers) cannot be cut into waits as a command's reply
// can. It runs on a thread of its own while this one keeps the application answering
// at the host's interval, as a command's wait does. Nothing else calls the libraries
// meanwhile: the application holds the user's input during a base operation, and the
// host must not talk to the base. A Yes to the cancel question cannot stop a login half
// way: the open is waited out (givenUp tells), and the caller closes what it opened.
int BaseLink::OpenAnswering(bool& givenUp) {
    const int intervalMs = CurrentLinkHost().CommandWaitIntervalMs();
    if (intervalMs <= 0) return Vxt.VxtTelnet_Open();
    std::future<int> opening = std::async(std::launch::async, [] { return Vxt.VxtTelnet_Open(); });
    while (opening.wait_for(std::chrono::milliseconds(intervalMs)) != std::future_status::ready)
        if (!CurrentLinkHost().WhileCommandWaits()) givenUp = true;
    return opening.get();
}

BaseLink::BaseLink() {
    const int intervalMs = CurrentLinkHost().CommandWaitIntervalMs();
    if (intervalMs > 0) channel_.SetWhileWaiting([] { return CurrentLinkHost().WhileCommandWaits(); }, intervalMs);
}

BaseLink::~BaseLink() {
    if (open_) Close();
}

// The address the library holds wins; only when it has none is the factory one given.
bool BaseLink::SettleAddress() {
    const int size = static_cast<int>(sizeof address_);
    const int known = Qln.QlnTelnet_GetIPAddress(address_, size);
    address_[size - 1] = '\0';
    if (known == 1) return true;
    CopyText(address_, FactoryBaseAddress);
    return Qln.QlnTelnet_SetIPAddress(address_) == 1;
}

ConnectResult BaseLink::Connect(std::string_view id, std::string_view password, bool showSearch) {
    if (WizardState.NoDeviceMode) return ConnectOk;
    if (!SettleAddress()) return ConnectAddressFailed;
    if (showSearch) CurrentLinkHost().SetBusyStatus(WithProductName(StatusSearching).c_str());
    char heldId[128];
    char heldPassword[128];
    CopyAccountField(heldId, id);
    CopyAccountField(heldPassword, password);
    if (Qln.QlnTelnet_SetAccount(heldId, heldPassword) != 1) return ConnectAccountFailed;
    bool givenUp = false;
    const int opened = OpenAnswering(givenUp);
    if (givenUp) {
        // The user has chosen to end the wizard meanwhile: nothing more on this connection.
        if (opened == 1 || opened == 2) Vxt.VxtTelnet_Close();
        return ConnectFailed;
    }
    switch (opened) {
        case 1:
        case 2:
            open_ = true;
            return ConnectOk;
        case QLN_CONNECT_REFUSED:
            return ConnectRefused;
        default:
            return ConnectFailed;
    }
}

void BaseLink::Close() {
    open_ = false;
    Vxt.VxtTelnet_Close();
    PauseAnswering(CloseBasePauseMs);
}

bool BaseLink::ReadState(bool readName, BaseState& state) {
    return QueryDeviceState(channel_, readName, state);
}

bool BaseLink::Set(const std::string& command) {
    if (command.empty()) return false;
    return channel_.SendShellCommand(command.c_str(), SettingTimeoutMs) == 0;
}

bool BaseLink::SetAdminPassword(const char* current, const char* newPassword) {
    return Set(SettingText("%s %s,%s,%s", "admin", current, newPassword, newPassword));
}

bool BaseLink::SetDeviceName(const char* name) { return Set(SettingText("%s %s", "sys name", name)); }

bool BaseLink::SetClockToNow() {
    const std::string now = platform::LocalTimeText(platform::TimePattern::ClockCommand);
    return Set(SettingText("%s %s", "time", now.c_str()));
}

bool BaseLink::SetOperationMode(int32_t mode, bool throughInternalModem) {
    if (!KnownMode(mode)) return false;
    // PPPoE or PPPoA over the internal modem is the modem's business; the base routes.
    const bool modemCarries = throughInternalModem && (mode == ModePppoe || mode == ModePppoa);
    return Set(SysModeCommands[modemCarries ? ModeDialup : mode]);
}

bool BaseLink::SetWanEntry(int32_t mode) { return KnownMode(mode) && Set(WanModeCommands[mode]); }

bool BaseLink::SetModemUse(bool useInternalModem) {
    return Set(useInternalModem ? "sys adsl include" : "sys adsl exclude");
}

bool BaseLink::SetPppoeHub(PppoePort port) { return Set(SettingText("pppoe hub %s", PortName(port))); }

bool BaseLink::SetPppoeChange(PppoePort port) { return Set(SettingText("pppoe change %s", PortName(port))); }

bool BaseLink::SetAtmName(const char* name) {
    // The channel refuses line breaks only; any control byte in a name is refused here.
    if (HasControlByte(name)) return false;
    return Set(SettingText("entry atm %d name %s", ModemAtmEntry, name));
}

bool BaseLink::SetAtmEncapsulation(int32_t encapsulation) {
    return Set(SettingText(encapsulation == EncapsulationLlc ? "entry atm %d vc llcencap" : "entry atm %d vc vcmulti",
                           ModemAtmEntry));
}

bool BaseLink::SetAtmVci(int32_t vci) {
    return Set(SettingText("entry atm %d upvci %d", ModemAtmEntry, static_cast<int>(vci)));
}

bool BaseLink::SetAtmVpi(int32_t vpi) {
    return Set(SettingText("entry atm %d upvpi %d", ModemAtmEntry, static_cast<int>(vpi)));
}

bool BaseLink::SetModemLineMode(ModemLineMode mode) {
    switch (mode) {
        case ModemLineMode::Pppoe:
            return Set("sys adslmode pppoe");
        case ModemLineMode::Pppoa:
            return Set("sys adslmode pppoa");
        case ModemLineMode::Disabled:
            break;
    }
    return Set("sys adslmode disable");
}

bool BaseLink::SaveSystem() { return Set("save sys"); }

RestartWait BaseLink::RestartAndWait(const std::function<bool()>& keepWaiting) {
    return RestartBaseAndWait(keepWaiting);
}
