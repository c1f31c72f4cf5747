// VxStat reaches the base through the device access library the wizard has already
// loaded and set up (address, account): it finds that same loaded module and calls its
// exports, so both libraries share one connection. When it is not loaded (VxStat used
// on its own), VxStat loads the copy beside itself and keeps it until its Quit.
#pragma once

#include "DeviceLibraries.h"

namespace vxstat {

struct QlnsysCalls {
    QlnTelnet_Connect_t connect = nullptr;
    QlnTelnet_Disconnect_t disconnect = nullptr;
    QlnTelnet_SendBuffer_t send = nullptr;
    QlnTelnet_RecvBuffer_t receive = nullptr;
    QlnTelnet_Probe_t probe = nullptr;
};

// A use of the device access library for the length of one call: the module reference
// taken by the lookup is given back when this ends, so the wizard's unloading is not held
// up. ok() is false when the library cannot be found or lacks an export.
class QlnsysUse {
public:
    // allowLoad: load the copy beside VxStat if none is loaded.
    explicit QlnsysUse(bool allowLoad = true);
    ~QlnsysUse();
    QlnsysUse(const QlnsysUse&) = delete;
    QlnsysUse& operator=(const QlnsysUse&) = delete;

    bool ok() const { return ok_; }
    const QlnsysCalls& calls() const { return calls_; }

private:
    void* handle_ = nullptr;  // reference to release, or null
    QlnsysCalls calls_;
    bool ok_ = false;
};

// Frees the copy VxStat loaded itself, if any.
void ReleaseOwnQlnsys();

}  // namespace vxstat
