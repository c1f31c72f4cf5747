/*
 * Sorts a path by a single stat call, which follows symbolic links; the size is 0 for anything but
 * a regular file.
 */
#include "unattended/Files.h"

#include <sys/stat.h>

#include <cerrno>

FileOnDisk Examine(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0) return {errno == ENOENT || errno == ENOTDIR ? FileOnDisk::Missing : FileOnDisk::Unknown, 0};
    if (!S_ISREG(info.st_mode)) return {FileOnDisk::Other, 0};
    return {FileOnDisk::Regular, static_cast<std::uintmax_t>(info.st_size)};
}
