/*
 * Binds the five telnet exports afresh for each QlnsysUse: the constructor looks for a module
 * already in the process, then falls back to ownCopy, then loads one if allowed. A reference in
 * handle_ ends with its QlnsysUse, while ownCopy is shared by all uses and lasts until
 * ReleaseOwnQlnsys. The bound pointers hold only while the module stays loaded.
 */
#include "QlnsysLink.h"

#include <string>

#include "common/Environment.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/Utf16.h"
#else
#include <dlfcn.h>
#endif

namespace vxstat {

namespace {

// Only its address matters: it lies inside this module, which tells ModuleDirectory whose folder
// is meant.
const char kModuleAnchor = 0;
void* ownCopy = nullptr;  // loaded by VxStat itself

#ifdef _WIN32
constexpr char kFileName[] = "QLNSYS.dll";
// GetModuleHandle takes no reference: nothing to give back.
void* FindLoaded(void** reference) {
    *reference = nullptr;
    return reinterpret_cast<void*>(GetModuleHandleA(kFileName));
}
// The path is Shift-JIS, as ModuleDirectory gives it.
void* LoadFile(const std::string& path) {
    return reinterpret_cast<void*>(LoadLibraryW(platform::SjisToUtf16(path).c_str()));
}
void Release(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
void* Symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
#else
constexpr char kFileName[] = "libqlnsys.so";
// RTLD_NOLOAD finds the loaded object by its name without loading anything, but counts
// a reference that must be given back.
void* FindLoaded(void** reference) {
    *reference = dlopen(kFileName, RTLD_NOW | RTLD_NOLOAD);
    return *reference;
}
void* LoadFile(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void Release(void* handle) { dlclose(handle); }
void* Symbol(void* handle, const char* name) { return dlsym(handle, name); }
#endif

template <typename Fn>
bool Bind(void* module, const char* name, Fn* out) {
    *out = reinterpret_cast<Fn>(Symbol(module, name));
    return *out != nullptr;
}

}  // namespace

QlnsysUse::QlnsysUse(bool allowLoad) {
    void* module = FindLoaded(&handle_);
    if (module == nullptr) module = ownCopy;
    if (module == nullptr && allowLoad) {
        // A failed load leaves ownCopy null, so the next use that allows loading tries again.
        ownCopy = LoadFile(devlibs::ModuleDirectory(&kModuleAnchor) + kFileName);
        module = ownCopy;
    }
    if (module == nullptr) return;
    // The chain stops at the first missing export and leaves the later pointers null, so ok() must
    // be checked before calling.
    ok_ = Bind(module, "QlnTelnet_Connect", &calls_.connect) && Bind(module, "QlnTelnet_Disconnect", &calls_.disconnect) &&
          Bind(module, "QlnTelnet_SendBuffer", &calls_.send) && Bind(module, "QlnTelnet_RecvBuffer", &calls_.receive) &&
          Bind(module, "QlnTelnet_Probe", &calls_.probe);
}

QlnsysUse::~QlnsysUse() {
    if (handle_ != nullptr) Release(handle_);
}

void ReleaseOwnQlnsys() {
    if (ownCopy != nullptr) Release(ownCopy);
    // Cleared so that a second release does nothing and a later use can load again.
    ownCopy = nullptr;
}

}  // namespace vxstat
