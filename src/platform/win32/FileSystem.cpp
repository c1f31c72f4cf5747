// Files and directories.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "platform/Platform.h"
#include "platform/win32/Utf16.h"

namespace platform {
namespace {

// Returns nothing: a failed write leaves the bytes already written in the file and drops the rest.
void WriteBytes(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so long input goes in pieces: 0x18000000 bytes go as
        // 0x10000000 and then 0x08000000.
        const DWORD chunk = bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
        // A write that succeeds with zero bytes would leave the view unchanged and loop forever,
        // so it ends the loop like an error.
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return;
        bytes.remove_prefix(written);
    }
}

}  // namespace

void DebugOutput(std::string_view line) {
    // The copy supplies the terminating NUL that a string_view does not promise.
    std::string text(line);
    text += '\n';
    OutputDebugStringA(text.c_str());
}

bool AppendExclusive(const char* path, std::string_view first, std::string_view second) {
    if (!path) return false;
    // Share mode 0 makes the open fail while another handle is reading or writing the file, and
    // keeps others out until the close. OPEN_ALWAYS creates a missing file.
    HANDLE file = CreateFileW(SjisToUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A new handle starts at offset 0; without this move the entry would overwrite the start of
    // the file.
    SetFilePointer(file, 0, nullptr, FILE_END);
    // Write errors lose the entry silently, as callers expect.
    WriteBytes(file, first);
    // Both parts go out under the same handle, so no other program's text can come between them.
    WriteBytes(file, second);
    CloseHandle(file);
    return true;
}

bool SetCurrentDir(const char* path) { return path && SetCurrentDirectoryW(SjisToUtf16(path).c_str()); }

std::string PathToUtf8(std::string_view path) { return SjisToUtf8(path); }

FileOnDisk ExamineFile(const char* path) {
    if (!path || !*path) return {FileOnDisk::Missing, 0};
    // Opened for its attributes only (a directory too), whoever else has it open.
    HANDLE file = CreateFileW(SjisToUtf16(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // These errors mean that the name leads to no file. Others, such as a denied access, leave
        // that undecided and give Unknown.
        const bool missing =
            error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
        return {missing ? FileOnDisk::Missing : FileOnDisk::Unknown, 0};
    }
    // A directory passes through all the branches below unchanged and keeps this Other.
    FileOnDisk result{FileOnDisk::Other, 0};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        result = {FileOnDisk::Other, 0};  // a device or a pipe
    } else if (!GetFileInformationByHandle(file, &info)) {
        result = {FileOnDisk::Unknown, 0};
    } else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // The high half is widened before the shift, since shifting 32 bits by 32 is undefined.
        // High 1 and low 5 give 4294967301.
        result = {FileOnDisk::Regular, (std::uintmax_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
    }
    CloseHandle(file);
    return result;
}

// A file longer than maxBytes is cut there and still returns true. After a read error the result
// is false, but bytes keeps what had arrived.
bool ReadFileBytes(const char* path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    if (!path) return false;
    HANDLE file = CreateFileW(SjisToUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::size_t got = 0;
    bool ok = true;
    while (got < maxBytes) {
        // The buffer grows with what came: the readers' limits are far above their files.
        if (got == bytes.size()) bytes.resize(std::min(maxBytes, std::max<std::size_t>(4096, 2 * got)));
        // At least 1 here, so a read of 0 bytes can only mean the end of the file. With maxBytes
        // 10000 the buffer grows 4096, 8192, 10000.
        const std::size_t left = bytes.size() - got;
        const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + got, chunk, &read, nullptr)) {
            ok = false;
            break;
        }
        if (read == 0) break;
        got += read;
    }
    CloseHandle(file);
    // Drops the zero-filled tail that the growth left beyond the bytes read.
    bytes.resize(got);
    return ok;
}

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path that does not fit is cut and reported with the full buffer size, so only a
        // smaller length proves it complete. Otherwise the buffer doubles, 260 to 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            return PathToSjis(path);
        }
        path.resize(path.size() * 2);
    }
}

// Through the C runtime, which the device libraries share with the program and read
// their settings from.
std::string ProcessEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void SetProcessEnv(const char* name, const char* value) {
    _putenv_s(name, value ? value : "");  // an empty value removes the variable
}

}  // namespace platform
