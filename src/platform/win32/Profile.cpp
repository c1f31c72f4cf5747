// Private-profile reading through the system. The ANSI functions are used on purpose:
// the file is in the ANSI code page, and they hand its bytes back unchanged.
#include <windows.h>

#include "platform/Platform.h"

namespace platform {

uint32_t ReadProfileSectionNames(char* buf, uint32_t size, const char* path) {
    const DWORD length = GetPrivateProfileSectionNamesA(buf, size, path);
    // Some versions of the system leave the last byte of a cut list untouched; the list
    // must stay terminated for the caller to walk it.
    if (buf && size >= 2 && length == size - 2) buf[size - 1] = '\0';
    return length;
}

uint32_t ReadProfileString(const char* section, const char* key, const char* def, char* out, uint32_t size,
                           const char* path) {
    return GetPrivateProfileStringA(section, key, def, out, size, path);
}

uint32_t ReadProfileInt(const char* section, const char* key, int def, const char* path) {
    return GetPrivateProfileIntA(section, key, def, path);
}

}  // namespace platform
