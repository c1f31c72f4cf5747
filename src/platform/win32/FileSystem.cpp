// Files and directories.
#include <windows.h>

#include <cstdlib>

#include "platform/Platform.h"
#include "platform/win32/Utf16.h"

namespace platform {
namespace {

void WriteBytes(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return;
        bytes.remove_prefix(written);
    }
}

}  // namespace

void DebugOutput(std::string_view line) {
    std::string text(line);
    text += '\n';
    OutputDebugStringA(text.c_str());
}

bool AppendExclusive(const char* path, std::string_view first, std::string_view second) {
    if (!path) return false;
    HANDLE file = CreateFileW(SjisToUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    SetFilePointer(file, 0, nullptr, FILE_END);
    // Write errors lose the entry silently, as callers expect.
    WriteBytes(file, first);
    WriteBytes(file, second);
    CloseHandle(file);
    return true;
}

bool SetCurrentDir(const char* path) { return path && SetCurrentDirectoryW(SjisToUtf16(path).c_str()); }

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return Utf16ToSjis(path);
        }
        path.resize(path.size() * 2);
    }
}

// Through the C runtime, which the device libraries share with the program and read
// their settings from.
std::string ProcessEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void SetProcessEnv(const char* name, const char* value) {
    _putenv_s(name, value ? value : "");  // an empty value removes the variable
}

}  // namespace platform
