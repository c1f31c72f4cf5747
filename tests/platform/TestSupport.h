// Helpers for the platform tests. The system-specific ones live in PosixSupport.cpp and
// Win32Support.cpp.
#pragma once

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace platform_test {

// A fresh directory, removed with everything in it at the end of the test.
using ScratchDir = support::TempDir;

// Restores the current directory at the end of the test.
class CurrentDirGuard {
public:
    CurrentDirGuard() : saved_(std::filesystem::current_path()) {}
    ~CurrentDirGuard() { std::filesystem::current_path(saved_); }
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

private:
    std::filesystem::path saved_;
};

// Keeps registry tests away from the user's own values: POSIX points the store at a
// scratch directory, Windows works under a key of its own that is deleted afterwards.
class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;
    // A key path inside the sandbox.
    std::string Key(const std::string& relative) const { return root_ + "\\" + relative; }

private:
    std::string root_;
    ScratchDir dir_;
};

// Holds a file the way another writer would, so that an exclusive append must fail.
class FileHolder {
public:
    explicit FileHolder(const std::string& path);
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    bool Holding() const;

private:
    void* handle_;
};

}  // namespace platform_test
