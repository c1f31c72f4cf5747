#include "unattended/BaseWait.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "link/Discovery.h"
#include "platform/Platform.h"
#include "DeviceLibraries.h"
#include "state/WizardState.h"

namespace {

// The device library loaded for the wait only, released before the wizard loads its own.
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
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto attempt = Clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - attempt).count();
        if (left <= 0) break;
        // A base that accepts the connection but is slow with its prompt gets the interval
        // and a little more; one that refuses costs nothing but the interval.
        if (library.Answers(static_cast<int>(std::min<long long>(left, 2 * BaseWaitIntervalMs)))) return true;
        const auto next = attempt + std::chrono::milliseconds(BaseWaitIntervalMs);
        std::this_thread::sleep_until(std::min(next, deadline));
    }
    reason = "the base did not answer at " + address + " within " + std::to_string(seconds) + " seconds";
    return false;
}
