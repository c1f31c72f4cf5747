// Single-instance lock: a named mutex owned by the first instance.
#include <windows.h>

#include "platform/Platform.h"
#include "platform/win32/Utf16.h"

namespace platform {

struct InstanceLock {
    HANDLE mutex;
};

InstanceLock* AcquireInstanceLock(const char* name) {
    const std::wstring wideName = SjisToUtf16(name ? name : "");
    HANDLE mutex = CreateMutexW(nullptr, TRUE, wideName.c_str());
    // Any error status counts as "already running": ERROR_ALREADY_EXISTS in practice,
    // ERROR_ACCESS_DENIED when another account's instance holds it.
    if (!mutex || GetLastError() != ERROR_SUCCESS) {
        if (mutex) CloseHandle(mutex);
        return nullptr;
    }
    return new InstanceLock{mutex};
}

void ReleaseInstanceLock(InstanceLock* lock) {
    if (!lock) return;
    ReleaseMutex(lock->mutex);
    CloseHandle(lock->mutex);
    delete lock;
}

bool BringWindowToFrontByTitle(const char* titleUtf8) {
    if (!titleUtf8) return false;
    HWND window = FindWindowW(nullptr, Utf8ToUtf16(titleUtf8).c_str());
    if (!window) return false;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return true;
}

// Windows finds windows itself; the handler is for front-ends without a window system
// search.
void SetBringToFrontHandler(FrontHandler) {}

}  // namespace platform
