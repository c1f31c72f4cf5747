// One runner per base: administrators start runners for many bases at once (a shell
// loop, a configuration tool with forks); two on the same base would send it two
// registrations at the same time. Runners for different bases share nothing that
// makes them wait for each other.
#pragma once

#include <string>

#include "unattended/Answers.h"
#include "unattended/RunReport.h"

namespace platform {
struct InstanceLock;
}

// The base as a file-name part, "127.0.0.1-2323" (anything but letters, digits, '.', '-'
// and '_' becomes '_'); empty when the device library's own settings name the base.
std::string BaseTag(const BaseTarget& target);

// Held for the run's life; the system lets go of it however the process ends.
class BaseLock {
public:
    BaseLock() = default;
    ~BaseLock();
    BaseLock(const BaseLock&) = delete;
    BaseLock& operator=(const BaseLock&) = delete;
    // False when another runner of this user holds the base; refused then says so.
    bool Claim(const BaseTarget& target, RunResult& refused);

private:
    platform::InstanceLock* lock_ = nullptr;
};

// Debug logs named after the base (VxSysWiz-TAG.log in the program directory, the device
// library's QLNSYS-TAG.LOG beside the library), so that runs on different bases never
// write into one file. A base left to the library's settings keeps the plain names.
void NameLogsAfterBase(const BaseTarget& target);
