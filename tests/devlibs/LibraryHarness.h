// The two run-time libraries loaded by file name and bound by export name, as the wizard
// does, plus a scripted loopback server for the telnet side.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "DeviceLibraries.h"
#include "common/Environment.h"
#include "common/Socket.h"
#include "platform/Platform.h"

namespace devtest {

struct Qlnsys {
    platform::Library* lib = nullptr;
    QlnTelnet_SetIPAddress_t SetIPAddress = nullptr;
    QlnTelnet_GetIPAddress_t GetIPAddress = nullptr;
    QlnTelnet_SetAccount_t SetAccount = nullptr;
    QlnTelnet_GetAccount_t GetAccount = nullptr;
    QlnTelnet_Connect_t Connect = nullptr;
    QlnTelnet_SendBuffer_t SendBuffer = nullptr;
    QlnTelnet_RecvBuffer_t RecvBuffer = nullptr;
    QlnTelnet_Disconnect_t Disconnect = nullptr;
    QlnGetOsVersion_t GetOsVersion = nullptr;
    QlnIsTCPIPEnable_t IsTCPIPEnable = nullptr;
    QlnTelnet_DebugMode_t DebugMode = nullptr;
    QlnIPRelease_t IPRelease = nullptr;
    QlnIPRenew_t IPRenew = nullptr;
    QlnTelnet_Quit_t Quit = nullptr;
    QlnIPAdapter_t IPAdapter = nullptr;
    QlnTelnet_RecvBufferWait_t RecvBufferWait = nullptr;

    // Loads "QLNSYS.dll" and binds every export; false (with a test failure) if any is
    // missing.
    bool Load();
    void Unload();
    // Reads shell output until text appears or about timeoutMs of polling passed.
    std::string ReadUntil(const std::string& text, int timeoutMs = 5000);
};

struct VxStat {
    platform::Library* lib = nullptr;
    VxtSetProgress_t SetProgress = nullptr;
    VxtGetProgress_t GetProgress = nullptr;
    VxtSetAppInfo_t SetAppInfo = nullptr;
    VxtGetAppInfo_t GetAppInfo = nullptr;
    VxtCheckDriver_t CheckDriver = nullptr;
    VxtGetCaps_t GetCaps = nullptr;
    VxtGetMode_t GetMode = nullptr;
    VxtGetEntries_t GetEntries = nullptr;
    VxtGetString_t GetString = nullptr;
    VxtGetInfo_t GetInfo = nullptr;
    VxtReboot_t Reboot = nullptr;
    VxtTelnet_Open_t TelnetOpen = nullptr;
    VxtTelnet_Close_t TelnetClose = nullptr;
    VxtTelnet_Quit_t TelnetQuit = nullptr;

    bool Load();
    void Unload();
};

// Points the device library at 127.0.0.1:port through its environment override, and
// clears the override again when it ends.
class BaseAddressOverride {
public:
    explicit BaseAddressOverride(uint16_t port);
    ~BaseAddressOverride();
};

// Accepts one connection on 127.0.0.1 and runs script on it in a thread; everything
// the client sent is kept in received.
class ScriptedServer {
public:
    using Script = std::function<void(ScriptedServer&)>;
    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    uint16_t Port() const { return port_; }

    void Send(const std::string& bytes) { peer_.SendAll(bytes); }
    // Reads until the client's bytes contain text (searched from the last mark) or the
    // client closes; false when it did not come.
    bool WaitFor(const std::string& text, int timeoutMs = 5000);
    void Hangup() { peer_.Close(); }
    // Keeps reading until the client hangs up or timeoutMs passed.
    void DrainUntilClosed(int timeoutMs);
    // Everything received; valid once the script has ended (after Join).
    std::string received;
    void Join();

private:
    devlibs::TcpSocket listener_;
    devlibs::TcpSocket peer_;
    uint16_t port_ = 0;
    std::size_t mark_ = 0;
    std::thread thread_;
};

}  // namespace devtest
