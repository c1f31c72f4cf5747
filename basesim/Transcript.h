// The record of what the simulator received, for tests and benchmarks: one JSON object
// per line, written out as each event happens.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace basesim {

class Transcript {
public:
    Transcript();
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Appends to the file (created if missing). Without a file nothing is recorded.
    bool Open(const std::string& path, std::string& error);

    void Login(std::string_view id, bool ok);      // never the password
    void Line(std::string_view line);              // the caller masks secrets first
    void Event(std::string_view name);

private:
    void Write(std::string_view key, std::string_view value, std::string_view tail);

    int fd_ = -1;
    std::chrono::steady_clock::time_point start_;
};

// A JSON string body for raw bytes: printable ASCII as is (quote and backslash escaped),
// every other byte as \u00XX, so Shift-JIS text survives byte for byte.
std::string JsonEscapeBytes(std::string_view bytes);

// The line as recorded: the password command's fields are replaced by asterisks of the
// same length, so the transcript never holds a password.
std::string MaskSecrets(std::string_view line);

}  // namespace basesim
