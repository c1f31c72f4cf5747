#include "link/BaseWait.h"

#include <algorithm>
#include <cstdint>

#include "link/BaseLink.h"
#include "link/LinkHost.h"
#include "platform/Platform.h"
#include "DeviceLibraries.h"
#include "state/WizardState.h"

namespace {

// The device library loaded for the wait only, released before the wizard binds it to
// the transport. It is loaded apart because the wait comes before the wizard's start-up
// and needs an export the wizard does not bind (the probe without a login).
class DeviceLibraryForWait {
public:
    DeviceLibraryForWait() : library_(platform::OpenLibrary(AppStrings[AppDeviceLibrary])) {
        if (!library_) return;
        getAddress_ = reinterpret_cast<QlnTelnet_GetIPAddress_t>(platform::FindExport(library_, "QlnTelnet_GetIPAddress"));
        setAddress_ = reinterpret_cast<QlnTelnet_SetIPAddress_t>(platform::FindExport(library_, "QlnTelnet_SetIPAddress"));
        probe_ = reinterpret_cast<QlnTelnet_Probe_t>(platform::FindExport(library_, "QlnTelnet_Probe"));
    }
    ~DeviceLibraryForWait() { platform::CloseLibrary(library_); }
    DeviceLibraryForWait(const DeviceLibraryForWait&) = delete;
    DeviceLibraryForWait& operator=(const DeviceLibraryForWait&) = delete;

    bool Usable() const { return getAddress_ && setAddress_ && probe_; }

    // The address the wizard will use: the one the library knows, else the factory one.
    std::string SettleAddress() {
        char address[128] = {};
        if (getAddress_(address, sizeof address) == 1) return address;
        setAddress_(FactoryBaseAddress);
        return FactoryBaseAddress;
    }
    bool Answers(int timeoutMs) { return probe_(timeoutMs) == 1; }

private:
    platform::Library* library_;
    QlnTelnet_GetIPAddress_t getAddress_ = nullptr;
    QlnTelnet_SetIPAddress_t setAddress_ = nullptr;
    QlnTelnet_Probe_t probe_ = nullptr;
};

}  // namespace

bool WaitForBase(int seconds, std::string& reason) {
    DeviceLibraryForWait library;
    if (!library.Usable()) {
        reason = std::string("cannot load ") + AppStrings[AppDeviceLibrary] + " to wait for the base";
        return false;
    }
    const std::string address = library.SettleAddress();
    // On the program's clock, as every wait of the link.
    const uint32_t start = platform::TickCount();
    const int64_t limitMs = int64_t{seconds} * 1000;
    for (;;) {
        const uint32_t attempt = platform::TickCount();
        const int64_t left = limitMs - platform::ElapsedMs(start);
        if (left <= 0) break;
        if (CurrentLinkHost().StopRequested()) {
            reason = "interrupted";
            return false;
        }
        // A base that accepts the connection but is slow with its prompt gets the interval
        // and a little more; one that refuses costs nothing but the interval.
        if (library.Answers(static_cast<int>(std::min<int64_t>(left, 2 * BaseWaitIntervalMs)))) return true;
        const int64_t spent = platform::ElapsedMs(attempt);
        const int64_t nextIn = std::min<int64_t>(BaseWaitIntervalMs - spent, limitMs - platform::ElapsedMs(start));
        if (nextIn > 0) platform::SleepMs(static_cast<uint32_t>(nextIn));
    }
    reason = "the base did not answer at " + address + " within " + std::to_string(seconds) + " seconds";
    return false;
}
