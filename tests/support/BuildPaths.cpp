/*
 * Finds the build folder by walking up from the running executable to the nearest CMakeCache.txt,
 * and resolves relative paths against it.
 */
#include "support/BuildPaths.h"

#include <stdexcept>
#include <string>

namespace support {
namespace {

std::filesystem::path FindBuildFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw std::runtime_error("cannot tell where the test program is: " + error.message());
    for (std::filesystem::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (std::filesystem::exists(folder / "CMakeCache.txt")) return folder;
        // The root is its own parent, so without this break the loop would never end.
        if (folder == folder.root_path()) break;
    }
    throw std::runtime_error("no build folder (CMakeCache.txt) above " + program.string());
}

}  // namespace

std::filesystem::path BuildPath(const char* relative) {
    // Searched once and then kept; if the search throws, the next call tries again.
    static const std::filesystem::path build = FindBuildFolder();
    return (build / relative).lexically_normal();
}

}  // namespace support
