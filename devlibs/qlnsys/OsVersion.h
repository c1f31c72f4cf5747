// The operating-system code the wizard checks at start-up (table in docs/devlibs.md).
#pragma once

namespace qlnsys {

struct WindowsVersion {
    unsigned major, minor, build;
    bool nineties;  // the Windows 95 family (95, 98, Me)
};

// The code for a Windows version, so the table can be checked on any system.
int OsCodeForWindows(const WindowsVersion& v);
// The code of the system this runs on.
int CurrentOsCode();

}  // namespace qlnsys
