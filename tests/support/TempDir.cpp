/*
 * Creates uniquely named temporary directories and removes them on destruction, with helpers that
 * move whole files as raw bytes.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include "platform/win32/Utf16.h"
#endif

namespace support {

TempDir::TempDir(std::string_view tag) {
    std::random_device random;
    for (int tries = 0; tries < 20; ++tries) {
        auto dir = std::filesystem::temp_directory_path() / (std::string(tag) + "-" + std::to_string(random()));
        std::error_code error;
        // create_directory gives false for a directory that already exists, so a name collision
        // leads to another random name, not a shared directory. After 20 failures the constructor
        // throws.
        if (std::filesystem::create_directory(dir, error)) {
            path_ = dir;
            return;
        }
    }
    throw std::runtime_error("no temporary directory could be created");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors that the stream's destructor would swallow.
    if (!out.flush()) throw std::runtime_error("cannot write " + File(name));
}

std::string TempDir::Read(std::string_view name) const { return ReadWholeFile(path_ / name); }

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Nothing is inserted when the file did not open, which leaves the text empty.
    text << in.rdbuf();
    return text.str();
}

std::string WizardPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return platform::Utf16ToSjis(path.wstring());
#else
    return path.string();
#endif
}

}  // namespace support
