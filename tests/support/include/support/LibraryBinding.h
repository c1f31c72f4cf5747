// The wizard's two run-time libraries bound for a test and pointed at a base on loopback
// (VARNOX_BASE_ADDRESS, VARNOX_BASE_PORT), never at the factory address.
#pragma once

#include <string>

namespace support {

class LibraryBinding {
public:
    LibraryBinding() = default;
    ~LibraryBinding() { Release(); }
    LibraryBinding(const LibraryBinding&) = delete;
    LibraryBinding& operator=(const LibraryBinding&) = delete;

    // Points the libraries at 127.0.0.1:port, binding both the first time, and checks
    // that the device library took the loopback address. Empty when all went well,
    // otherwise what failed: ASSERT_EQ(libraries.PointAt(port), "").
    [[nodiscard]] std::string PointAt(int port);
    // Frees the libraries (when bound) and clears the address from the environment.
    void Release();
    bool Bound() const { return bound_; }

private:
    bool bound_ = false;
};

}  // namespace support
