#include "Environment.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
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
    if (!GetModuleHandleExA(flags, static_cast<LPCSTR>(addressInModule), &module)) return "";
    char buf[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(module, buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "";
    path.assign(buf, n);
    const auto cut = path.find_last_of("\\/");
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
