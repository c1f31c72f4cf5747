// Shared objects loaded by the Windows file name the callers know.
#include <dlfcn.h>

#include <cctype>

#include "platform/Platform.h"

namespace platform {
namespace {

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void* OpenShared(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

}  // namespace

std::string NativeLibraryName(const char* fileName) {
    std::string base = fileName ? fileName : "";
    const auto slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    const auto dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "lib" + base + ".so";
}

Library* OpenLibrary(const char* fileName) {
    const std::string name = NativeLibraryName(fileName);
    // A path with a slash keeps dlopen away from the system search path.
    void* handle = OpenShared("./" + name);
    if (!handle) {
        const std::string exeDir = DirectoryOf(ExecutablePath());
        if (!exeDir.empty()) handle = OpenShared(exeDir + name);
    }
    return static_cast<Library*>(handle);
}

void* FindExport(Library* lib, const char* name) {
    if (!lib || !name) return nullptr;
    return dlsym(lib, name);
}

void CloseLibrary(Library* lib) {
    if (lib) dlclose(lib);
}

}  // namespace platform
