// A private directory under the system's temporary directory, removed with everything
// in it when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace support {

class TempDir {
public:
    // tag goes into the directory's name, to tell whose it is when one is left behind.
    explicit TempDir(std::string_view tag = "varnox-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    // A file of the directory written with exactly these bytes, or read whole (empty when
    // it cannot be read).
    void Write(std::string_view name, std::string_view bytes) const;
    std::string Read(std::string_view name) const;

private:
    std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// The path as the wizard holds it and hands it to the platform layer: UTF-8 on POSIX,
// Shift-JIS on Windows (where std::filesystem's narrow form is neither).
std::string WizardPath(const std::filesystem::path& path);

}  // namespace support
