#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace support {

TempDir::TempDir(std::string_view tag) {
    std::random_device random;
    for (int tries = 0; tries < 20; ++tries) {
        auto dir = std::filesystem::temp_directory_path() / (std::string(tag) + "-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(dir, error)) {
            path_ = dir;
            return;
        }
    }
    throw std::runtime_error("no temporary directory could be created");
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace support
