/*
 * Binds the device and status libraries as a pair and steers them to loopback through environment
 * variables. The address is asked back from the device library after binding, so a wrong target is
 * reported before a test goes on.
 */
#include "support/LibraryBinding.h"

#include <cstring>

#include "common/Environment.h"
#include "link/Binding.h"
#include "link/Transport.h"

namespace support {

std::string LibraryBinding::PointAt(int port) {
    devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", "127.0.0.1");
    devlibs::SetEnvVar("VARNOX_BASE_PORT", std::to_string(port).c_str());
    // Later calls only change the environment and check the address again; the libraries stay
    // bound.
    if (!bound_) {
        if (BindDeviceLibrary(1) != 1) return "the device library did not bind";
        if (BindStatusLibrary(1) != 1) {
            // Undoes the first binding, since Release skips both libraries while bound_ is false.
            BindDeviceLibrary(0);
            return "the status library did not bind";
        }
        bound_ = true;
    }
    // A test must never let the wizard fall back to its factory address.
    char address[128] = {};
    if (LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_GetIPAddress, address, sizeof address) != 1) return "the device library gave no address";
    if (std::strcmp(address, "127.0.0.1") != 0) return std::string("the device library would dial ") + address;
    return "";
}

void LibraryBinding::Release() {
    if (bound_) {
        BindDeviceLibrary(0);
        BindStatusLibrary(0);
        bound_ = false;
    }
    devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", nullptr);
    devlibs::SetEnvVar("VARNOX_BASE_PORT", nullptr);
}

}  // namespace support
