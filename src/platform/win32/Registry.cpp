// REG_DWORD values under HKEY_CURRENT_USER.
#include <windows.h>

#include "platform/Platform.h"
#include "platform/win32/Utf16.h"

namespace platform {

// *out is written only when the result is Ok, so a caller can preset its default there.
RegResult ReadUserDword(const char* keyPath, const char* valueName, uint32_t* out) {
    if (!keyPath || !valueName || !out) return RegResult::Failed;
    HKEY key = nullptr;
    // Full access on purpose: an account that may only read the key gets the default.
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, SjisToUtf16(keyPath).c_str(), 0, KEY_ALL_ACCESS, &key);
    // A key that does not exist is told apart from one that exists but cannot be opened with these
    // rights.
    if (opened != ERROR_SUCCESS) return opened == ERROR_FILE_NOT_FOUND ? RegResult::NoKey : RegResult::Failed;
    DWORD data = 0;
    // In and out: the room offered to the query, then the size of the data. A value of 5 bytes or
    // more does not fit in these 4 and ends as TooLong.
    DWORD size = sizeof data;
    // The type is not asked for, so a value of another type is accepted if it fits.
    const LSTATUS queried = RegQueryValueExW(key, SjisToUtf16(valueName).c_str(), nullptr, nullptr,
                                             reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    if (queried == ERROR_FILE_NOT_FOUND) return RegResult::NoValue;
    if (queried == ERROR_MORE_DATA) return RegResult::TooLong;
    if (queried != ERROR_SUCCESS) return RegResult::Failed;
    *out = data;  // shorter data stays zero-extended
    return RegResult::Ok;
}

bool WriteUserDword(const char* keyPath, const char* valueName, uint32_t value) {
    if (!keyPath || !valueName) return false;
    HKEY key = nullptr;
    // Opens the key if it exists and otherwise creates it, together with missing parents on the
    // path.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SjisToUtf16(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD data = value;
    const LSTATUS stored = RegSetValueExW(key, SjisToUtf16(valueName).c_str(), 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    return stored == ERROR_SUCCESS;
}

std::string UserConfigDir() { return {}; }

}  // namespace platform
