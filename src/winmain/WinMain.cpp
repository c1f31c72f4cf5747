// VxSysWiz.exe: the wizard with real windows. The command line is taken from the
// system as UTF-16 and handed on in the wizard's code page; argument 0 is the full path
// of the executable (platform::ExecutablePath), which gives the wizard its program
// directory whichever way the program was started and whatever its folders are named.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "app/Parent.h"
#include "pages/Start.h"
#include "platform/Platform.h"
#include "platform/win32/Utf16.h"
#include "frontend/win32/Win32FrontEnd.h"

namespace {

std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    args.push_back(platform::ExecutablePath());
    for (int i = 1; wide && i < count; ++i) args.push_back(platform::Utf16ToSjis(wide[i]));
    if (wide) LocalFree(wide);
    return args;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    std::vector<std::string> args = CommandLineArguments();
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    ui::win32::Win32FrontEnd frontEnd(instance);
    frontEnd.Install();
    return RunWizard(int(args.size()), argv.data(), frontEnd, &StartPage);
}
