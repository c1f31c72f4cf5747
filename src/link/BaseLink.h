// The link to one base: the logged-in shell connection through the device library, the
// command channel over it, and the base's operations as the wizard uses them. Callers
// say what is to be set; how the base is told (the shell command, its time-out, what
// counts as accepted) is this unit's business.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "link/CommandChannel.h"
#include "link/BaseState.h"
#include "link/Restart.h"

enum ConnectResult : int {
    ConnectOk = 0,
    ConnectAccountFailed = 1,  // the library did not accept the account
    ConnectAddressFailed = 2,  // no address known and the default one not accepted
    ConnectFailed = 3,         // the connection did not open
    ConnectRefused = 6,        // the base refused the login
};

// The factory address, used only when the device library knows none.
constexpr const char* FactoryBaseAddress = "192.168.0.1";
// Pause after closing, so the base has let the connection go before the next open.
constexpr int CloseBasePauseMs = 500;
// How long a setting command may wait for the base's prompt.
constexpr int SettingTimeoutMs = 30000;
// The ATM entry of the internal modem's connection.
constexpr int ModemAtmEntry = 1;

// Which port the base's PPPoE hub (and its change-over) uses.
enum class PppoePort { Ether, Adsl };

// How the internal modem carries the line.
enum class ModemLineMode { Disabled, Pppoe, Pppoa };

class BaseLink {
public:
    // The channel's while-waiting callback is the registered LinkHost's, if it asks for one.
    BaseLink();
    // A connection still open is closed (without the pause when an exception is on its
    // way).
    ~BaseLink();
    BaseLink(const BaseLink&) = delete;
    BaseLink& operator=(const BaseLink&) = delete;

    // Opens the logged-in shell with the account, handed to the library byte for byte (at
    // most 127 bytes each). showSearch puts the search notice into the busy window's
    // status line. The open runs on the transport's thread (link/Transport.h); once the
    // wizard is being ended none is made, and one under way is given up (ConnectFailed).
    // In no-device mode nothing is opened and the result is ConnectOk.
    ConnectResult Connect(std::string_view id, std::string_view password, bool showSearch);
    // Closes the shell connection and gives the base time to let it go before the next
    // open (the link's wait; it ends early once the wizard is being ended, as no open
    // follows then). Also after a refused login, which the library may hold half open.
    void Close();
    // The base's address as settled by the latest Connect.
    const char* Address() const { return address_; }

    CommandChannel& Channel() { return channel_; }

    // Reads the base's state (QueryDeviceState) over the open connection.
    bool ReadState(bool readName, BaseState& state);

    // Each setting returns true when the base took it (answered with its prompt). A text
    // that does not fit the command line whole is not sent (false): a password or a name
    // cut short must never reach the base.
    bool SetAdminPassword(const char* current, const char* newPassword);
    bool SetDeviceName(const char* name);
    // The base's clock to the computer's local time.
    bool SetClockToNow();
    // mode: ModeCode. Through the internal modem the base routes as a plain router.
    bool SetOperationMode(int32_t mode, bool throughInternalModem);
    // The WAN entry's connection mode for the operation mode (ModeCode).
    bool SetWanEntry(int32_t mode);
    bool SetModemUse(bool useInternalModem);
    bool SetPppoeHub(PppoePort port);
    bool SetPppoeChange(PppoePort port);
    // A name holding a control byte is not sent.
    bool SetAtmName(const char* name);
    // encapsulation: EncapsulationCode.
    bool SetAtmEncapsulation(int32_t encapsulation);
    bool SetAtmVci(int32_t vci);
    bool SetAtmVpi(int32_t vpi);
    bool SetModemLineMode(ModemLineMode mode);
    // Makes the settings sent so far the base's saved ones.
    bool SaveSystem();

    // Has the base restart over the open connection and waits for it (Restart.h).
    RestartWait RestartAndWait(const std::function<bool()>& keepWaiting);

private:
    bool SettleAddress();
    // Sends one setting command; false when the text is empty (it did not fit) or the
    // base did not answer with its prompt.
    bool Set(const std::string& command);

    CommandChannel channel_;
    char address_[128] = {};
    bool open_ = false;
};
