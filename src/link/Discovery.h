// Discovery and login: finding the base's address, handing the account to the device
// library and opening the logged-in shell connection; and the login probe that learns
// the base's state and whether its administrator password has been set.
#pragma once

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

// Opens the shell connection with WizardState.LoginId / LoginPassword. showSearch != 0
// puts the search notice into the busy window's status line.
int ConnectBase(int showSearch);
// Closes the connection opened by a successful ConnectBase.
void CloseBase();

// Logs in with the service account, reads the base's state, then tries the factory
// login. Returns the new SecurityState; the caller stores it. Shows its own busy window
// and failure messages through the registered LinkHost; never leaves a connection open.
int ProbeSecurity();
