/*
 * Turns the program's arguments into fields of the shared WizardState record and works out the
 * paths the program starts from. Each argument is tried against the number options and then the
 * switches, and the first matching row stores its value through a member pointer. SetProgramDir or
 * UseProgramDir fills ProgramDir, and FormIniPath then builds IniPath from it, so one of those two
 * has to run first. Both the program's path and its directory are measured by the same Shift-JIS
 * walk.
 */
#include "app/CommandLine.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "state/WizardState.h"

namespace {

// An argument shorter than the prefix leaves a shorter head, which cannot match: "/x" is not taken
// for "/x:".
bool HasPrefix(const char* argument, const char* prefix) {
    const std::string_view head = std::string_view(argument).substr(0, std::strlen(prefix));
    return platform::SameIgnoringAsciiCase(head, prefix);
}

bool IsWhole(const char* argument, const char* option) { return platform::SameIgnoringAsciiCase(argument, option); }

struct NumberOption {
    const char* Prefix;
    int32_t WizardStateRecord::*Field;  // nullptr: accepted, nothing stored
};

constexpr NumberOption NumberOptions[] = {
    {"/hwnd:", nullptr},
    {"/x:", &WizardStateRecord::WindowLeft},
    {"/y:", &WizardStateRecord::WindowTop},
    {"/setup:", &WizardStateRecord::SetupStage},
};

struct SwitchOption {
    const char* Name;
    int32_t WizardStateRecord::*Field;
    int32_t Value;
};

constexpr SwitchOption SwitchOptions[] = {
    {"/debug", &WizardStateRecord::DebugMode, 1},
    {"/nonrp", &WizardStateRecord::NoDeviceMode, 1},
    {"/normalmode", &WizardStateRecord::AfterInstall, 0},
    {"/afterinstall", &WizardStateRecord::AfterInstall, 1},
    {"/include", &WizardStateRecord::BaseTypeOverride, 0},
    {"/adapter", &WizardStateRecord::BaseTypeOverride, 1},
    {"/exclude", &WizardStateRecord::BaseTypeOverride, 2},
    {"/adsl", &WizardStateRecord::ModemTypeOverride, 1},
    {"/noadsl", &WizardStateRecord::ModemTypeOverride, 0},
    {"/winnt", &WizardStateRecord::OsType, 3},
    {"/win2k", &WizardStateRecord::OsType, 6},
    {"/win98", &WizardStateRecord::OsType, 4},
    {"/winme", &WizardStateRecord::OsType, 7},
    {"/win95", &WizardStateRecord::OsType, 1},
};

// Walks a path as Shift-JIS (a backslash may be the second byte of a double-byte
// character there); a '/' is never such a byte. Returns the length of the directory
// part including its last separator, 0 when there is none.
size_t DirectoryPartLength(const char* path) {
    // "C:\app\wizard.exe" gives 7, the length of "C:\app\".
    size_t end = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c == '/' || c == '\\') {
            end = i + 1;
        } else if (IsSjisLeadByte(c) && path[i + 1] != '\0' && path[i + 1] != '/') {
            // Steps over the second byte so that a 0x5C there is not taken for a separator. A lead
            // byte at the very end is not skipped, or the loop would run past the terminator.
            ++i;
        }
    }
    return end;
}

}  // namespace

int ReadOptionNumber(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Growth stops once the value passes INT32_MAX, so it stays below about 2.2e10 and cannot
        // overflow 64 bits. Further digits are read but dropped: "99999999999" stops at 9999999999
        // and returns INT32_MAX.
        if (value <= INT32_MAX) value = value * 10 + (*text - '0');
    }
    // The sign goes on before the limits are applied, so "-2147483648" comes out exact.
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

void ApplyCommandLineArgument(const char* argument) {
    char work[ArgumentBufferSize];
    CopyText(work, argument ? argument : "");
    for (const NumberOption& option : NumberOptions) {
        if (!HasPrefix(work, option.Prefix)) continue;
        // A row without a field still ends the search here. A prefix with no digits after it
        // stores 0.
        if (option.Field) WizardState.*option.Field = ReadOptionNumber(work + std::strlen(option.Prefix));
        return;
    }
    for (const SwitchOption& option : SwitchOptions) {
        if (!IsWhole(work, option.Name)) continue;
        WizardState.*option.Field = option.Value;
        return;
    }
}

void ApplyCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) ApplyCommandLineArgument(argv[i]);
}

void SetProgramDir(const char* programPath) {
    std::string path = programPath ? programPath : "";
    size_t length = DirectoryPartLength(path.c_str());
    if (length == 0) {
        // Started through the search path: the argument names no directory.
        path = platform::ExecutablePath();
        length = DirectoryPartLength(path.c_str());
    }
    // If the executable's path has no separator either, length is 0 and ProgramDir becomes empty.
    path.resize(length);
    CopyText(WizardState.ProgramDir, path.c_str());
}

void UseProgramDir(const char* directory) {
    std::string path = directory ? directory : "";
    // The lengths agree only when the path ends in a real separator; a final backslash that is
    // half of a double-byte character still gets one added. An empty path stays empty rather than
    // turning into the root.
    if (!path.empty() && DirectoryPartLength(path.c_str()) != path.size()) {
        const bool posixStyle = path.find('/') != std::string::npos || path.find('\\') == std::string::npos;
        path += posixStyle ? '/' : '\\';
    }
    CopyText(WizardState.ProgramDir, path.c_str());
}

void FormIniPath() {
    const char* dir = WizardState.ProgramDir;
    const size_t length = std::strlen(dir);
    std::string path = dir;
    // An empty ProgramDir gets no separator, which leaves IniPath as the bare file name.
    if (length > 0 && DirectoryPartLength(dir) != length) {
        // The directory's own style: '/' on a POSIX path, else the backslash.
        const bool posixStyle = std::strchr(dir, '/') && !std::strchr(dir, '\\');
        path += posixStyle ? '/' : '\\';
    }
    path += AppStrings[AppIniFile];
    CopyText(WizardState.IniPath, path.c_str());
}
