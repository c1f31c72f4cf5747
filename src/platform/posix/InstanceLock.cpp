// Single-instance lock: a per-user lock file held with flock() for the process's life.
// The kernel drops the lock when the process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/Platform.h"
#include "platform/posix/FileSystem.h"

namespace platform {

struct InstanceLock {
    int fd;  // -1 when no lock file could be made; the program then runs unguarded
};

namespace {

FrontHandler frontHandler = nullptr;

// The lock name becomes a file name: anything but letters, digits, '-', '_' and '.'
// turns into '_', so a name can never reach outside the directory.
std::string LockFileName(const char* name) {
    std::string file = name ? name : "";
    for (char& c : file) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '_' && c != '.') c = '_';
    }
    return file + ".lock";
}

// An explicit configuration directory (tests, a second user set-up) also scopes the lock.
std::string LockDirectory() {
    if (!posix::EnvText("VARNOX_CONFIG_DIR").empty()) return UserConfigDir();
    const std::string runtime = posix::EnvText("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') return runtime + "/varnox";
    return UserConfigDir();
}

}  // namespace

InstanceLock* AcquireInstanceLock(const char* name) {
    const std::string dir = LockDirectory();
    int fd = -1;
    if (posix::MakeDirectories(dir)) {
        fd = open((dir + "/" + LockFileName(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        if (held) return nullptr;
        fd = -1;
    }
    // A lock that cannot be made at all must not be reported as another instance.
    return new InstanceLock{fd};
}

void ReleaseInstanceLock(InstanceLock* lock) {
    if (!lock) return;
    if (lock->fd >= 0) close(lock->fd);
    delete lock;
}

bool BringWindowToFrontByTitle(const char* titleUtf8) { return frontHandler && titleUtf8 && frontHandler(titleUtf8); }

void SetBringToFrontHandler(FrontHandler handler) { frontHandler = handler; }

}  // namespace platform
