// Binding of the two run-time libraries, loaded by file name with every export looked
// up by name. The bound entry points live in one struct per library, held by the link's
// transport (link/Transport.h), through which every call goes; until a library is bound
// (and after it is unloaded) every entry is a stub that reports failure, so a stray call
// never jumps through a null pointer. Tests plug their own fakes into the transport.
#pragma once

#include "DeviceLibraries.h"

struct DeviceLibraryEntries {
    QlnTelnet_SetIPAddress_t QlnTelnet_SetIPAddress;
    QlnTelnet_GetIPAddress_t QlnTelnet_GetIPAddress;
    QlnTelnet_SetAccount_t QlnTelnet_SetAccount;
    QlnTelnet_GetAccount_t QlnTelnet_GetAccount;
    QlnTelnet_Connect_t QlnTelnet_Connect;
    QlnTelnet_SendBuffer_t QlnTelnet_SendBuffer;
    QlnTelnet_RecvBuffer_t QlnTelnet_RecvBuffer;
    QlnTelnet_Disconnect_t QlnTelnet_Disconnect;
    QlnGetOsVersion_t QlnGetOsVersion;
    QlnIsTCPIPEnable_t QlnIsTCPIPEnable;
    QlnTelnet_DebugMode_t QlnTelnet_DebugMode;
    QlnIPRelease_t QlnIPRelease;
    QlnIPRenew_t QlnIPRenew;
    QlnTelnet_Quit_t QlnTelnet_Quit;
    QlnIPAdapter_t QlnIPAdapter;
    // Not one of the exports binding requires: a library without it is read through its
    // plain QlnTelnet_RecvBuffer, which waits only briefly.
    QlnTelnet_RecvBufferWait_t QlnTelnet_RecvBufferWait;
};

struct StatusLibraryEntries {
    VxtSetProgress_t VxtSetProgress;
    VxtGetProgress_t VxtGetProgress;
    VxtSetAppInfo_t VxtSetAppInfo;
    VxtGetAppInfo_t VxtGetAppInfo;
    VxtCheckDriver_t VxtCheckDriver;
    VxtGetCaps_t VxtGetCaps;
    VxtGetMode_t VxtGetMode;
    VxtGetEntries_t VxtGetEntries;
    VxtGetString_t VxtGetString;
    VxtGetInfo_t VxtGetInfo;
    VxtReboot_t VxtReboot;
    VxtTelnet_Open_t VxtTelnet_Open;
    VxtTelnet_Close_t VxtTelnet_Close;
    VxtTelnet_Quit_t VxtTelnet_Quit;
};

// Entries whose every function fails (returns 0) without doing anything.
DeviceLibraryEntries UnboundDeviceEntries();
StatusLibraryEntries UnboundStatusEntries();
// The same, but the receives report a closed connection (-1): what a call gets while
// the libraries are busy with an open on another thread.
DeviceLibraryEntries RefusedDeviceEntries();

// load != 0: load the library named in AppStrings and bind every export, all or
// nothing; 1 on success, 0 with nothing left loaded. load == 0: tell a loaded library
// to quit and free it; always 1. The link transport's BindDevice and BindStatus
// (link/Transport.h: while an open runs, its thread quits and frees them).
int BindDeviceLibrary(int load);
int BindStatusLibrary(int load);

// Milliseconds between QlnTelnet_Quit and freeing the device library: it closes its
// connection on its own time.
constexpr int DeviceLibraryQuitPauseMs = 500;
