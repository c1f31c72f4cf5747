/*
 * Gives the platform tests their POSIX side. A sandbox points VARNOX_CONFIG_DIR into its own
 * scratch directory for as long as it lives, and a file holder keeps an exclusive flock until it
 * is destroyed.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "TestSupport.h"

namespace platform_test {

RegistrySandbox::RegistrySandbox() : root_("Software\\VarnoxTest") {
    setenv("VARNOX_CONFIG_DIR", (dir_.Path() / "config").string().c_str(), 1);
}

RegistrySandbox::~RegistrySandbox() { unsetenv("VARNOX_CONFIG_DIR"); }

FileHolder::FileHolder(const std::string& path) : handle_(nullptr) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Stored plus one, so that descriptor 0 does not look like the null handle that means "not
        // held".
        handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
    } else if (fd >= 0) {
        close(fd);
    }
}

FileHolder::~FileHolder() {
    if (handle_) close(static_cast<int>(reinterpret_cast<intptr_t>(handle_) - 1));
}

bool FileHolder::Holding() const { return handle_ != nullptr; }

}  // namespace platform_test
