// The size of the primary monitor as a window program is told it: prints "WIDTH HEIGHT".
// A window is made first, as the wizard makes its pages: that joins the desktop, and a
// program that joins a new desktop before it has learnt the display is told the screen
// the prefix held before (a default 1024 x 768). run.sh runs this in a new wine server
// until the answer is the display's own size.
#include <windows.h>

#include <cstdio>

int main() {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return 1;
    std::printf("%ld %ld\n", monitor.rcMonitor.right - monitor.rcMonitor.left,
                monitor.rcMonitor.bottom - monitor.rcMonitor.top);
    if (window) DestroyWindow(window);
    return 0;
}
