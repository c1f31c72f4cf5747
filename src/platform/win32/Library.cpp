// DLLs loaded by file name.
#include <windows.h>

#include <cstring>

#include "platform/Platform.h"
#include "platform/win32/Utf16.h"

namespace platform {

std::string NativeLibraryName(const char* fileName) { return fileName ? fileName : ""; }

Library* OpenLibrary(const char* fileName) {
    if (!fileName) return nullptr;
    // The Library pointer is the module handle itself under another type, not an object to
    // dereference or delete. A failed load gives null.
    return reinterpret_cast<Library*>(LoadLibraryW(SjisToUtf16(fileName).c_str()));
}

void* FindExport(Library* lib, const char* name) {
    if (!lib || !name) return nullptr;
    const FARPROC address = GetProcAddress(reinterpret_cast<HMODULE>(lib), name);
    void* result = nullptr;
    static_assert(sizeof result == sizeof address);
    // Copies the bits because a cast from function to object pointer is only conditionally
    // supported; the assertion above guarantees equal sizes.
    std::memcpy(&result, &address, sizeof result);
    return result;
}

void CloseLibrary(Library* lib) {
    if (lib) FreeLibrary(reinterpret_cast<HMODULE>(lib));
}

}  // namespace platform
