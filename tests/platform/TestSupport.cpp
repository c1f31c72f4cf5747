/*
 * Makes a uniquely named directory under the system's temporary path, reads and writes files in it
 * as raw bytes, and deletes it with its contents on destruction.
 */
#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>

namespace platform_test {

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter separates directories made within one clock tick.
    path_ = std::filesystem::temp_directory_path() /
            ("varnox-platform-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const char* name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string ScratchDir::Read(const char* name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace platform_test
