// Files and directories.
#include "platform/posix/FileSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/Platform.h"

namespace platform {

namespace posix {

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    for (std::size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (pos == std::string::npos) break;
    }
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace posix

std::string ProcessEnv(const char* name) { return posix::EnvText(name); }

void SetProcessEnv(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

void DebugOutput(std::string_view line) {
    // The wizard's texts are Shift-JIS with CR LF line ends; a terminal here reads UTF-8
    // with plain line ends.
    std::string text;
    for (const char c : SjisToUtf8(line))
        if (c != '\r') text += c;
    if (text.empty() || text.back() != '\n') text += '\n';
    // One write, so that lines of several processes do not interleave.
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
}

bool AppendExclusive(const char* path, std::string_view first, std::string_view second) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Another writer holding the file is treated like a file that cannot be opened.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // Write errors lose the entry silently, as callers expect.
    if (posix::WriteAll(fd, first)) posix::WriteAll(fd, second);
    close(fd);
    return true;
}

bool SetCurrentDir(const char* path) { return path && chdir(path) == 0; }

std::string PathToUtf8(std::string_view path) { return std::string(path); }

FileOnDisk ExamineFile(const char* path) {
    struct stat info{};
    if (!path || stat(path, &info) != 0) {
        const bool missing = !path || errno == ENOENT || errno == ENOTDIR;
        return {missing ? FileOnDisk::Missing : FileOnDisk::Unknown, 0};
    }
    if (!S_ISREG(info.st_mode)) return {FileOnDisk::Other, 0};
    return {FileOnDisk::Regular, static_cast<std::uintmax_t>(info.st_size)};
}

bool ReadFileBytes(const char* path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    // Without waiting for a writer, should a pipe have taken the file's place.
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0) return false;
    std::size_t got = 0;
    bool ok = true;
    while (got < maxBytes) {
        // The buffer grows with what came: the readers' limits are far above their files.
        if (got == bytes.size()) bytes.resize(std::min(maxBytes, std::max<std::size_t>(4096, 2 * got)));
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    bytes.resize(got);
    return ok;
}

std::string ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string UserConfigDir() {
    std::string dir = posix::EnvText("VARNOX_CONFIG_DIR");
    if (!dir.empty()) return dir;
    dir = posix::EnvText("XDG_CONFIG_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (!dir.empty() && dir.front() == '/') return dir + "/varnox";
    std::string home = posix::EnvText("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir ? entry->pw_dir : "";
    }
    return home.empty() ? std::string() : home + "/.config/varnox";
}

}  // namespace platform
