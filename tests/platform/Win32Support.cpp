/*
 * Gives the tests a registry key of their own and a file held open for writing, each released by
 * its destructor.
 */
#include <windows.h>

#include <string>

#include "TestSupport.h"

namespace platform_test {

RegistrySandbox::RegistrySandbox()
    : root_("Software\\VarnoxTest\\" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount())) {}

RegistrySandbox::~RegistrySandbox() {
    const std::wstring root(root_.begin(), root_.end());  // ASCII by construction
    // The subtree goes first, because RegDeleteKeyW refuses a key that still has subkeys.
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, root.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\VarnoxTest");  // fails while others remain
}

FileHolder::FileHolder(const std::string& path) : handle_(nullptr) {
    const std::wstring wide(path.begin(), path.end());  // scratch paths are ASCII
    // A later open that does not share writing fails while this handle exists.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // INVALID_HANDLE_VALUE is not null, so a failed open leaves the null that Holding() tests.
    if (file != INVALID_HANDLE_VALUE) handle_ = file;
}

FileHolder::~FileHolder() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

bool FileHolder::Holding() const { return handle_ != nullptr; }

}  // namespace platform_test
