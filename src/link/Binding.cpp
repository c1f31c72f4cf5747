#include "link/Binding.h"

#include "platform/Platform.h"
#include "state/WizardState.h"

namespace {

template <typename... Args>
int DEVLIB_CALL Unbound(Args...) {
    return 0;
}

// The waiting receive of a library that has none: its plain receive (the unbound stub
// until a library is bound).
int DEVLIB_CALL ReceiveWithoutWait(char* buf, int len, int /*waitMs*/) {
    return Qln.QlnTelnet_RecvBuffer(buf, len);
}

platform::Library* DeviceLibrary = nullptr;
platform::Library* StatusLibrary = nullptr;

template <typename Fn>
bool Lookup(platform::Library* lib, const char* name, Fn& slot) {
    void* address = platform::FindExport(lib, name);
    if (address == nullptr) return false;
    slot = reinterpret_cast<Fn>(address);
    return true;
}

// Looked up in this order; the first missing export ends the binding. The waiting
// receive is looked up last and may be missing.
bool LookupAll(platform::Library* lib, DeviceLibraryEntries& e) {
    const bool all =
           Lookup(lib, "QlnTelnet_SetIPAddress", e.QlnTelnet_SetIPAddress) &&
           Lookup(lib, "QlnTelnet_GetIPAddress", e.QlnTelnet_GetIPAddress) &&
           Lookup(lib, "QlnTelnet_SetAccount", e.QlnTelnet_SetAccount) &&
           Lookup(lib, "QlnTelnet_GetAccount", e.QlnTelnet_GetAccount) &&
           Lookup(lib, "QlnTelnet_Connect", e.QlnTelnet_Connect) &&
           Lookup(lib, "QlnTelnet_SendBuffer", e.QlnTelnet_SendBuffer) &&
           Lookup(lib, "QlnTelnet_RecvBuffer", e.QlnTelnet_RecvBuffer) &&
           Lookup(lib, "QlnTelnet_Disconnect", e.QlnTelnet_Disconnect) &&
           Lookup(lib, "QlnGetOsVersion", e.QlnGetOsVersion) &&
           Lookup(lib, "QlnIsTCPIPEnable", e.QlnIsTCPIPEnable) &&
           Lookup(lib, "QlnTelnet_DebugMode", e.QlnTelnet_DebugMode) &&
           Lookup(lib, "QlnIPRelease", e.QlnIPRelease) &&
           Lookup(lib, "QlnIPRenew", e.QlnIPRenew) &&
           Lookup(lib, "QlnTelnet_Quit", e.QlnTelnet_Quit) &&
           Lookup(lib, "QlnIPAdapter", e.QlnIPAdapter);
    if (all && !Lookup(lib, "QlnTelnet_RecvBufferWait", e.QlnTelnet_RecvBufferWait))
        e.QlnTelnet_RecvBufferWait = ReceiveWithoutWait;
    return all;
}

bool LookupAll(platform::Library* lib, StatusLibraryEntries& e) {
    return Lookup(lib, "VxtSetProgress", e.VxtSetProgress) &&
           Lookup(lib, "VxtGetProgress", e.VxtGetProgress) &&
           Lookup(lib, "VxtSetAppInfo", e.VxtSetAppInfo) &&
           Lookup(lib, "VxtGetAppInfo", e.VxtGetAppInfo) &&
           Lookup(lib, "VxtCheckDriver", e.VxtCheckDriver) &&
           Lookup(lib, "VxtGetCaps", e.VxtGetCaps) &&
           Lookup(lib, "VxtGetMode", e.VxtGetMode) &&
           Lookup(lib, "VxtGetEntries", e.VxtGetEntries) &&
           Lookup(lib, "VxtGetString", e.VxtGetString) &&
           Lookup(lib, "VxtGetInfo", e.VxtGetInfo) &&
           Lookup(lib, "VxtReboot", e.VxtReboot) &&
           Lookup(lib, "VxtTelnet_Open", e.VxtTelnet_Open) &&
           Lookup(lib, "VxtTelnet_Close", e.VxtTelnet_Close) &&
           Lookup(lib, "VxtTelnet_Quit", e.VxtTelnet_Quit);
}

// Loads fileName and fills entries, or leaves both untouched and returns false.
template <typename Entries>
bool Load(const char* fileName, platform::Library*& handle, Entries& entries) {
    if (handle != nullptr) return true;  // already bound: binding twice would leak it
    platform::Library* lib = platform::OpenLibrary(fileName);
    if (lib == nullptr) return false;
    Entries bound{};
    if (!LookupAll(lib, bound)) {
        platform::CloseLibrary(lib);
        return false;
    }
    handle = lib;
    entries = bound;
    return true;
}

}  // namespace

DeviceLibraryEntries UnboundDeviceEntries() {
    return {Unbound<const char*>, Unbound<char*, int>, Unbound<const char*, const char*>,
            Unbound<char*, char*, int>, Unbound<>, Unbound<const char*, int>,
            Unbound<char*, int>, Unbound<>, Unbound<>, Unbound<>, Unbound<int>,
            Unbound<>, Unbound<>, Unbound<>, Unbound<int, char*, int>, ReceiveWithoutWait};
}

StatusLibraryEntries UnboundStatusEntries() {
    return {Unbound<int, int>, Unbound<int>, Unbound<int, int>, Unbound<int>, Unbound<>,
            Unbound<>, Unbound<>, Unbound<>, Unbound<int, char*, int>, Unbound<int>,
            Unbound<>, Unbound<>, Unbound<>, Unbound<>};
}

DeviceLibraryEntries Qln = UnboundDeviceEntries();
StatusLibraryEntries Vxt = UnboundStatusEntries();

int BindDeviceLibrary(int load) {
    if (load) return Load(AppStrings[AppDeviceLibrary], DeviceLibrary, Qln) ? 1 : 0;
    if (DeviceLibrary != nullptr) {
        Qln.QlnTelnet_Quit();
        platform::SleepMs(DeviceLibraryQuitPauseMs);
        Qln = UnboundDeviceEntries();
        platform::CloseLibrary(DeviceLibrary);
        DeviceLibrary = nullptr;
    }
    return 1;
}

int BindStatusLibrary(int load) {
    if (load) return Load(AppStrings[AppStatusLibrary], StatusLibrary, Vxt) ? 1 : 0;
    if (StatusLibrary != nullptr) {
        Vxt.VxtTelnet_Quit();
        Vxt = UnboundStatusEntries();
        platform::CloseLibrary(StatusLibrary);
        StatusLibrary = nullptr;
    }
    return 1;
}
