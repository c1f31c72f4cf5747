// The exported functions of the status library. Called from the wizard's one
// user-interface thread.
#include <cstring>

#include "DeviceLibraries.h"
#include "QlnsysLink.h"
#include "RestartWatch.h"
#include "StoredValues.h"
#include "platform/Platform.h"

namespace {

constexpr char kVersion[] = "1.0";
constexpr int kInfoRestarting = 4;
constexpr int kCapShell = 1, kCapRestart = 2, kCapRestartState = 4;

struct StatusState {
    bool shellOpen = false;  // opened here and not closed yet
    vxstat::RestartWatch restart;
};

StatusState& Status() {
    static StatusState state;
    return state;
}

// Closes the shell if this library opened it, through whatever QLNSYS is still loaded.
void CloseShell(bool allowLoad) {
    auto& status = Status();
    status.restart.Forget();
    if (!status.shellOpen) return;
    status.shellOpen = false;
    vxstat::QlnsysUse qln(allowLoad);
    if (qln.ok()) qln.calls().disconnect();
}

}  // namespace

extern "C" {

DEVLIB_EXPORT int DEVLIB_CALL VxtSetProgress(int index, int value) {
    return vxstat::StoreValue(vxstat::ValueKind::Progress, index, value) ? 1 : 0;
}

DEVLIB_EXPORT int DEVLIB_CALL VxtGetProgress(int index) { return vxstat::LoadValue(vxstat::ValueKind::Progress, index); }

DEVLIB_EXPORT int DEVLIB_CALL VxtSetAppInfo(int index, int value) {
    return vxstat::StoreValue(vxstat::ValueKind::AppInfo, index, value) ? 1 : 0;
}

DEVLIB_EXPORT int DEVLIB_CALL VxtGetAppInfo(int index) { return vxstat::LoadValue(vxstat::ValueKind::AppInfo, index); }

// The base is reached over the network; there is no driver to check.
DEVLIB_EXPORT int DEVLIB_CALL VxtCheckDriver(void) { return 1; }

DEVLIB_EXPORT int DEVLIB_CALL VxtGetCaps(void) { return kCapShell | kCapRestart | kCapRestartState; }

DEVLIB_EXPORT int DEVLIB_CALL VxtGetMode(void) { return Status().shellOpen ? 1 : 0; }

DEVLIB_EXPORT int DEVLIB_CALL VxtGetEntries(void) { return vxstat::kValueIndexes; }

DEVLIB_EXPORT int DEVLIB_CALL VxtGetString(int index, char* buf, int size) {
    const int length = static_cast<int>(sizeof kVersion) - 1;
    if (index != 0 || buf == nullptr || size <= length) return -1;
    std::memcpy(buf, kVersion, sizeof kVersion);
    return length;
}

DEVLIB_EXPORT int DEVLIB_CALL VxtGetInfo(int what) {
    auto& status = Status();
    if (what != kInfoRestarting || !status.restart.Active()) return 0;
    vxstat::QlnsysUse qln;
    if (!qln.ok()) {
        // Without the device library nothing can be watched; do not keep the caller waiting.
        status.restart.Forget();
        return 0;
    }
    const int restarting = status.restart.Poll(qln.calls(), platform::TickCount());
    if (!restarting) status.shellOpen = false;  // the old shell went down with the base
    return restarting;
}

DEVLIB_EXPORT int DEVLIB_CALL VxtReboot(void) {
    auto& status = Status();
    if (!status.shellOpen) return 0;
    vxstat::QlnsysUse qln;
    static const char kReboot[] = "reboot\r";
    const int len = static_cast<int>(sizeof kReboot) - 1;
    if (!qln.ok() || qln.calls().send(kReboot, len) != len) return 0;
    status.restart.Started(platform::TickCount());
    return 1;
}

DEVLIB_EXPORT int DEVLIB_CALL VxtTelnet_Open(void) {
    auto& status = Status();
    CloseShell(true);  // a second open starts afresh
    vxstat::QlnsysUse qln;
    if (!qln.ok()) return QLN_CONNECT_PROTOCOL;
    const int result = qln.calls().connect();
    status.shellOpen = result == QLN_CONNECT_OK;
    return result;
}

DEVLIB_EXPORT int DEVLIB_CALL VxtTelnet_Close(void) {
    CloseShell(true);
    return 1;
}

DEVLIB_EXPORT int DEVLIB_CALL VxtTelnet_Quit(void) {
    // The wizard unloads QLNSYS first: never load it again just to close.
    CloseShell(false);
    vxstat::ReleaseOwnQlnsys();
    return 1;
}

}  // extern "C"
