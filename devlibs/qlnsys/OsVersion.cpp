/*
 * Turns the running system's version into one of the QLN_OS codes. On Windows, CurrentOsCode
 * fetches the version numbers and leaves the choice to OsCodeForWindows, which calls no system
 * function; elsewhere it goes by the system name from uname. A failed query gives QLN_OS_UNKNOWN.
 */
#include "OsVersion.h"

#include "DeviceLibraries.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstring>
#include <sys/utsname.h>
#endif

namespace qlnsys {

int OsCodeForWindows(const WindowsVersion& v) {
    // Must be tested first: Windows 95 and NT 4.0 both report version 4.0, and only this flag
    // tells them apart.
    if (v.nineties) {
        if (v.minor == 0) return QLN_OS_WIN95;
        if (v.minor < 90) return QLN_OS_WIN98;
        return QLN_OS_WINME;
    }
    if (v.major < 4) return QLN_OS_UNSUPPORTED;  // NT 3.x never ran the wizard
    if (v.major == 4) return QLN_OS_WINNT;
    if (v.major == 5) return v.minor == 0 ? QLN_OS_WIN2000 : QLN_OS_WINXP;  // 5.2: XP x64 / 2003
    if (v.major == 6) {
        if (v.minor == 0) return QLN_OS_VISTA;
        if (v.minor == 1) return QLN_OS_WIN7;
        return QLN_OS_WIN8;  // 8 and 8.1
    }
    // Windows 11 still reports major version 10, so the build decides: 19045 gives QLN_OS_WIN10,
    // 22000 falls through.
    if (v.major == 10 && v.build < 22000) return QLN_OS_WIN10;
    return QLN_OS_WIN11;  // 11 and anything newer: the newest code we know
}

#ifdef _WIN32
int CurrentOsCode() {
    // RtlGetVersion tells the truth; GetVersionEx answers what the manifest allows.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    // The caller has to fill in the size before the call; the other fields are outputs.
    info.dwOSVersionInfoSize = sizeof info;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto fn = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                    : nullptr;
    if (fn == nullptr || fn(&info) != 0) return QLN_OS_UNKNOWN;
    const WindowsVersion v{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
                           info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS};
    return OsCodeForWindows(v);
}
#else
int CurrentOsCode() {
    utsname name{};
    if (uname(&name) != 0) return QLN_OS_UNKNOWN;
    return std::strcmp(name.sysname, "Linux") == 0 ? QLN_OS_LINUX : QLN_OS_OTHER_UNIX;
}
#endif

}  // namespace qlnsys
