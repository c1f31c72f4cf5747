#include "Environment.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/Utf16.h"
#else
#include <dlfcn.h>
#endif

namespace devlibs {

std::string GetEnvVar(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void SetEnvVar(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");  // an empty value removes the variable
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

std::string ModuleDirectory(const void* addressInModule) {
    std::string path;
#ifdef _WIN32
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, static_cast<LPCWSTR>(addressInModule), &module)) return "";
    // In UTF-16 from the system and Shift-JIS from here on, as every path the platform
    // layer takes: a folder named in Japanese is found whatever the ANSI code page.
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, wide.data(), static_cast<DWORD>(wide.size()));
        if (n == 0) return "";
        if (n < wide.size()) {
            wide.resize(n);
            break;
        }
        wide.resize(wide.size() * 2);
    }
    path = platform::PathToSjis(wide);
    // The last separator, never the second byte of a double-byte character.
    std::size_t cut = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
        } else if (c == '\\' || c == '/') {
            cut = i;
        }
    }
#else
    Dl_info info{};
    if (dladdr(addressInModule, &info) == 0 || info.dli_fname == nullptr) return "";
    path = info.dli_fname;
    const auto cut = path.find_last_of('/');
#endif
    if (cut == std::string::npos) return "";
    return path.substr(0, cut + 1);
}

}  // namespace devlibs
