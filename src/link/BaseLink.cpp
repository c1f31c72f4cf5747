#include "link/BaseLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "link/Transport.h"
#include "link/DeviceStateQuery.h"
#include "link/LinkHost.h"
#include "link/TextRoutines.h"
#include "link/Wait.h"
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

// A pause given to the base before its next open, the application answering meanwhile
// as during every wait of the link. Once the wizard is being ended there is no next
// open: the pause ends at the first callback that says so.
void PauseAnswering(uint32_t pauseMs) {
    WaitFor pause;
    pause.limitMs = pauseMs;
    WaitAnswering(pause);
}

}  // namespace

BaseLink::BaseLink() {
    const int intervalMs = CurrentLinkHost().CommandWaitIntervalMs();
    if (intervalMs > 0) channel_.SetWhileWaiting([] { return CurrentLinkHost().WhileCommandWaits(); }, intervalMs);
}

BaseLink::~BaseLink() {
    if (!open_) return;
    // Left by an exception: closed, but no pause that would call the host back while the
    // exception is on its way (there is no next open to give the base time for).
    if (std::uncaught_exceptions() > 0) {
        open_ = false;
        LinkTransport().Status(&StatusLibraryEntries::VxtTelnet_Close);
        return;
    }
    Close();
}

// The address the library holds wins; only when it has none is the factory one given.
bool BaseLink::SettleAddress() {
    const int size = static_cast<int>(sizeof address_);
    const int known = LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_GetIPAddress, address_, size);
    address_[size - 1] = '\0';
    if (known == 1) return true;
    CopyText(address_, FactoryBaseAddress);
    return LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_SetIPAddress, address_) == 1;
}

ConnectResult BaseLink::Connect(std::string_view id, std::string_view password, bool showSearch) {
    if (WizardState.NoDeviceMode) return ConnectOk;
    if (!SettleAddress()) return ConnectAddressFailed;
    if (showSearch) CurrentLinkHost().SetBusyStatus(WithProductName(StatusSearching).c_str());
    char heldId[128];
    char heldPassword[128];
    CopyAccountField(heldId, id);
    CopyAccountField(heldPassword, password);
    if (LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_SetAccount, heldId, heldPassword) != 1) return ConnectAccountFailed;
    // On the transport's open thread; OpenStopped when the wizard is being ended (before
    // or during the open, which then closes what it opened itself).
    switch (LinkTransport().Open()) {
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
    LinkTransport().Status(&StatusLibraryEntries::VxtTelnet_Close);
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
