// What a path names, before anything is read from it: the runner refuses what is not a
// small regular file with a reason of its own, rather than reading a device or a
// directory.
#pragma once

#include <cstdint>

struct FileOnDisk {
    enum Kind { Missing, Regular, Other, Unknown } kind;
    std::uintmax_t size;
};

// The C library's stat takes the path as the program was given it on both systems (on
// Windows in the ANSI code page), which std::filesystem does not.
FileOnDisk Examine(const char* path);
