// Operating-system services the wizard, the run-time libraries and the simulator use.
// One interface; posix/ and win32/ implement it. Nothing here knows the wizard.
//
// Texts are byte strings: Shift-JIS where they come from the wizard's own buffers,
// UTF-8 in the form model. Paths are UTF-8 on POSIX and Shift-JIS (code page 932, the
// ANSI code page the wizard was written for) on Windows, where every function here that
// takes a path hands it to the system in UTF-16, whatever the system's ANSI code page:
// a folder with Japanese in its name is found on any Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// ---- Single instance ------------------------------------------------------------
// A named lock held for the life of the process. Windows: a named mutex. POSIX: a
// per-user lock file held with flock(), released by the kernel if the process dies; it
// lies in $XDG_RUNTIME_DIR/varnox, or in UserConfigDir() when $VARNOX_CONFIG_DIR is set
// or there is no runtime directory.
struct InstanceLock;
// Returns nullptr when another process already holds the lock of this name. (POSIX: a
// lock file that cannot be created at all does not stop the program.)
InstanceLock* AcquireInstanceLock(const char* name);
void ReleaseInstanceLock(InstanceLock* lock);
// Finds the running instance's top-level window by its title and brings it to the
// foreground. Returns false when none was found. (POSIX: windows belong to the GTK
// front-end, which registers a handler; without one this returns false.)
bool BringWindowToFrontByTitle(const char* titleUtf8);
using FrontHandler = bool (*)(const char* titleUtf8);
void SetBringToFrontHandler(FrontHandler handler);

// ---- Interruption -----------------------------------------------------------------
// A console program's request to stop: SIGINT, SIGTERM and SIGHUP (Windows: Ctrl+C,
// Ctrl+Break, the console closed, log-off, shut-down) only record the request; the
// program stops at its next safe point. A second request ends the process at once with
// 128 + its signal number. SIGPIPE is ignored: a closed standard output shows as failed
// writes and as StandardOutputClosed.
constexpr int InterruptSignalInt = 2;     // SIGINT; Windows: Ctrl+C, Ctrl+Break
constexpr int InterruptSignalHangUp = 1;  // SIGHUP; Windows: the console closed, log-off, shut-down
constexpr int InterruptSignalTerm = 15;   // SIGTERM
constexpr int InterruptSignalPipe = 13;   // SIGPIPE: standard output closed by its reader
void CatchInterruptions();
// The signal number of the first request, 0 while there was none.
int InterruptionSignal();
// True once the reader of standard output has gone (a pipe closed at its far end).
bool StandardOutputClosed();

// ---- Time -----------------------------------------------------------------------
// Millisecond tick counter, 32 bits, wrapping about every 49.7 days.
uint32_t TickCount();
// Milliseconds since start (a TickCount value). Every wait of the program measures with
// this: the unsigned difference stays right across the counter's wrap.
inline uint32_t ElapsedMs(uint32_t start) { return TickCount() - start; }
// Plain sleep: no window messages are processed.
void SleepMs(uint32_t ms);
// Test seam: replace the clock (both or neither). nullptr restores the system clock.
using TickFn = uint32_t (*)();
using SleepFn = void (*)(uint32_t ms);
void SetClockForTesting(TickFn tick, SleepFn sleep);

struct LocalTime {
    int year, month, day, hour, minute, second;
};
LocalTime NowLocal();
// The two patterns in use: "yyyy/mm/dd hh:nn:ss" (report log) and
// "yyyy/mm/dd-hh:nn:ss" (the base's clock command). '/' and ':' are the date and time
// separators of the user's regional settings; Windows asks the system, POSIX uses the
// Japanese ones.
enum class TimePattern { ReportLog, ClockCommand };
std::string FormatLocalTime(const LocalTime& t, TimePattern pattern);
inline std::string LocalTimeText(TimePattern pattern) { return FormatLocalTime(NowLocal(), pattern); }

// ---- Dynamic libraries ------------------------------------------------------------
// Loads a library by its Windows file name ("QLNSYS.dll"). POSIX maps the name to the
// shared object built beside the program: "lib" + lower-case base name + ".so"
// (QLNSYS.dll -> libqlnsys.so), looked for in the current directory, then in the
// directory of the running executable.
struct Library;
Library* OpenLibrary(const char* fileName);
void* FindExport(Library* lib, const char* name);
void CloseLibrary(Library* lib);
// The POSIX file name that OpenLibrary uses for a Windows file name (for tests and
// the build); on Windows the name itself.
std::string NativeLibraryName(const char* fileName);

// ---- Private-profile (INI) reading ----------------------------------------------
// The semantics of the Windows private-profile functions: section and key names
// compared without regard to case, the first match wins, blanks around names and
// values trimmed, a matching pair of quotes around a value removed, comment lines
// (';') skipped, a missing file reads as empty.
//
// Section names, each ended by a NUL and the list by another NUL, into buf of size
// bytes. Returns the number of bytes written not counting the final NUL; when the list
// does not fit it is cut as Windows cuts it and size - 2 is returned, the buffer's last
// byte still a NUL.
uint32_t ReadProfileSectionNames(char* buf, uint32_t size, const char* path);
// The key's value, or def when the section or key is missing, into out (size bytes,
// always terminated when size > 0). Returns the number of bytes copied. POSIX never
// cuts a double-byte character in two.
uint32_t ReadProfileString(const char* section, const char* key, const char* def,
                           char* out, uint32_t size, const char* path);
// The key's value read as a decimal integer (leading digits; "0x" hex as Windows does),
// or def when the key is missing.
uint32_t ReadProfileInt(const char* section, const char* key, int def, const char* path);

// ---- Per-user registry values (REG_DWORD under HKEY_CURRENT_USER) ----------------
// keyPath is relative to HKEY_CURRENT_USER, with backslashes ("Software\\Orvan\\X").
// POSIX keeps the values in a file under the user's configuration directory
// ($VARNOX_CONFIG_DIR, else $XDG_CONFIG_HOME/varnox, else ~/.config/varnox), replaced
// atomically on every write so that values already stored survive a crash, and written
// under a lock so that writers in several processes keep each other's values.
enum class RegResult { Ok, NoKey, NoValue, TooLong, Failed };
// Opens the key with full access and reads the value into a 4-byte buffer. The stored
// type is not compared; data of up to four bytes is taken (zero-extended).
RegResult ReadUserDword(const char* keyPath, const char* valueName, uint32_t* out);
// Creates or opens the key (non-volatile, full access) and stores a REG_DWORD.
bool WriteUserDword(const char* keyPath, const char* valueName, uint32_t value);
// The POSIX store's directory; on Windows empty.
std::string UserConfigDir();

// ---- Files and directories ------------------------------------------------------------
// Opens path for writing with no sharing, creating it if missing, keeping its content,
// appends the parts in order and closes it. Returns false when it could not be opened.
bool AppendExclusive(const char* path, std::string_view first, std::string_view second);
bool SetCurrentDir(const char* path);
// What a path names, before anything is read from it: callers refuse what is not a
// regular file (a directory, a device, a pipe) with a reason of their own.
struct FileOnDisk {
    enum Kind { Missing, Regular, Other, Unknown } kind;
    std::uintmax_t size;  // of a regular file, else 0
};
FileOnDisk ExamineFile(const char* path);
// At most maxBytes of the file from its start into bytes (0 only tries to open it, with
// readers and writers sharing it). False when it cannot be opened or read.
bool ReadFileBytes(const char* path, std::size_t maxBytes, std::string& bytes);
// A path as the program holds it (Windows: Shift-JIS; POSIX: the system's bytes, UTF-8)
// as UTF-8 text, for reports that are UTF-8 whatever the system.
std::string PathToUtf8(std::string_view path);
// A line for a debugger or a terminal when the program's own trace cannot take it
// (Windows: the debugger's output, as given; POSIX: standard error, the Shift-JIS text
// turned into UTF-8 and CR LF into LF).
void DebugOutput(std::string_view line);
// Full path of the running executable (empty when the system gives none).
std::string ExecutablePath();
// A variable of this process's environment, or empty when unset.
std::string ProcessEnv(const char* name);
// Sets a variable of this process's environment (seen by the device libraries, which
// read theirs when they connect); a null value removes it.
void SetProcessEnv(const char* name, const char* value);

// ---- Shift-JIS (code page 932) ------------------------------------------------------
// Bytes that cannot be converted become '?' (to UTF-8) or '?' (to Shift-JIS).
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);
// UTF-16 forms for the Win32 side live in win32/Utf16.h.

}  // namespace platform
