// Shared by the fuzz harnesses: a check that stops the run with its reason, the chunk
// splits that feed a stream reader piece by piece, and a scratch file for readers that
// take a path.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

// A property the harness expects of the code under test. A failure aborts, which
// libFuzzer reports as a crash and keeps the input.
#define FUZZ_CHECK(condition)                                                   \
    do {                                                                        \
        if (!(condition)) fuzz::CheckFailed(#condition, __FILE__, __LINE__);    \
    } while (0)

namespace fuzz {

[[noreturn]] inline void CheckFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "==== fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// True when part is whole with some bytes left out.
inline bool IsSubsequenceOf(std::string_view part, std::string_view whole) {
    size_t at = 0;
    for (const char c : part) {
        at = whole.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

// bytes cut into pieces as reads from a socket might deliver them. seed decides: its
// low three bits the longest piece (1, 2, 4 ... 128 bytes; 0 is byte by byte), all of
// it the lengths, so one input always splits the same way and the fuzzer chooses the
// splits by changing one byte.
inline std::vector<std::string_view> Chunks(std::string_view bytes, uint8_t seed) {
    std::vector<std::string_view> pieces;
    const uint32_t longest = 1u << (seed & 7);
    uint32_t state = seed * 2654435761u + 1;
    while (!bytes.empty()) {
        state = state * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(1 + (state >> 16) % longest, bytes.size());
        pieces.push_back(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
    return pieces;
}

// The parts of bytes between the separator bytes (an empty part between two
// separators is kept; no separator: one part).
inline std::vector<std::string> Split(std::string_view bytes, char separator) {
    std::vector<std::string> parts(1);
    for (const char c : bytes) {
        if (c == separator) parts.emplace_back();
        else parts.back().push_back(c);
    }
    return parts;
}

// A file of the given name in a directory of its own under $TMPDIR (or /tmp), made
// once per process and rewritten with every input; both are removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const char* name) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varnox-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) CheckFailed("mkdtemp", __FILE__, __LINE__);
        dir_ = pattern;
        path_ = dir_ + "/" + name;
    }
    ~ScratchFile() {
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const char* Path() const { return path_.c_str(); }

    void Write(std::string_view bytes) const {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file) CheckFailed("fopen of the scratch file", __FILE__, __LINE__);
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            CheckFailed("fwrite of the scratch file", __FILE__, __LINE__);
        std::fclose(file);
    }

private:
    std::string dir_;
    std::string path_;
};

}  // namespace fuzz
