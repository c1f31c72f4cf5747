// A stand-in device library for the binding tests. Built whole, and once without its
// last export to show that binding is all or nothing.
#include <cstdio>

#define DEVLIB_BUILDING
#include "DeviceLibraries.h"

extern "C" {
DEVLIB_EXPORT int QlnTelnet_SetIPAddress(const char*) { return 1; }
DEVLIB_EXPORT int QlnTelnet_GetIPAddress(char*, int) { return 0; }
DEVLIB_EXPORT int QlnTelnet_SetAccount(const char*, const char*) { return 1; }
DEVLIB_EXPORT int QlnTelnet_GetAccount(char*, char*, int) { return 0; }
DEVLIB_EXPORT int QlnTelnet_Connect(void) { return 0; }
DEVLIB_EXPORT int QlnTelnet_SendBuffer(const char*, int) { return -1; }
DEVLIB_EXPORT int QlnTelnet_RecvBuffer(char*, int) { return -1; }
DEVLIB_EXPORT int QlnTelnet_Disconnect(void) { return 0; }
DEVLIB_EXPORT int QlnGetOsVersion(void) { return 42; }
DEVLIB_EXPORT int QlnIsTCPIPEnable(void) { return 1; }
DEVLIB_EXPORT int QlnTelnet_DebugMode(int) { return 0; }
DEVLIB_EXPORT int QlnIPRelease(void) { return 0; }
DEVLIB_EXPORT int QlnIPRenew(void) { return 0; }
// Leaves a mark in the current directory, so the test sees that unloading quit first.
DEVLIB_EXPORT int QlnTelnet_Quit(void) {
    if (FILE* f = std::fopen("quit-called", "w")) std::fclose(f);
    return 1;
}
#ifndef FAKE_PARTIAL
DEVLIB_EXPORT int QlnIPAdapter(int, char*, int) { return 0; }
#endif
}
