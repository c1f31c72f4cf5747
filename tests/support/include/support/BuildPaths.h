// Where the build put what a test needs (the simulator, the runner, the run-time libraries,
// the checkout's docs). The build hands the tests these places relative to its own folder,
// not as absolute paths, so that a compiled test holds no checkout's folder and a clone
// elsewhere finds its objects in the compiler cache.
#pragma once

#include <filesystem>

namespace support {

// The build folder (the nearest folder above the running test program that holds
// CMakeCache.txt) joined with relative.
std::filesystem::path BuildPath(const char* relative);

}  // namespace support
