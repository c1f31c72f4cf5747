// The wizard's shown windows as the X display knows them: for each visible top-level
// window, a line "XID CLASS" (the X window wine made for it, in decimal as xdotool gives
// it, and its Win32 class: "#32770" for a message box). run.sh tells a message box from
// the busy window by it, which has the same title and takes the keys too.
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK PrintWindow(HWND hwnd, LPARAM) {
    if (!IsWindowVisible(hwnd)) return TRUE;
    // Set by wine's X11 driver on every window it gives an X window of its own.
    const auto xid = reinterpret_cast<ULONG_PTR>(GetPropA(hwnd, "__wine_x11_whole_window"));
    char name[256] = "";
    GetClassNameA(hwnd, name, sizeof name);
    if (xid) std::printf("%lu %s\n", static_cast<unsigned long>(xid), name);
    return TRUE;
}

}  // namespace

int main() {
    EnumWindows(PrintWindow, 0);
    return 0;
}
