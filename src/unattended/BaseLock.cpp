/*
 * Turns the base's address and port into one tag that names both the per-user instance lock and
 * the debug logs, so runs kept apart by the lock also write to separate logs. A base left to the
 * library's settings has an empty tag: its lock is named with "library", while its logs keep their
 * plain names.
 */
#include "unattended/BaseLock.h"

#include <cctype>

#include "platform/Platform.h"
#include "state/ReportLog.h"
#include "unattended/Unattended.h"

std::string BaseTag(const BaseTarget& target) {
    if (target.Address.empty() && target.Port.empty()) return {};
    // A port alone still makes a tag: port 23 without an address gives "library-23".
    std::string tag = target.Address.empty() ? "library" : target.Address;
    if (!target.Port.empty()) tag += "-" + target.Port;
    // IPv6 addresses carry ':', which no Windows file name takes.
    for (char& c : tag) {
        // isalnum is undefined for negative values, which a plain char above 127 can be.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') c = '_';
    }
    return tag;
}

namespace {

std::string BaseNamed(const BaseTarget& target) {
    if (target.Address.empty() && target.Port.empty()) return "the base of the device library's settings";
    return "the base " + (target.Address.empty() ? std::string("of the library's address") : target.Address) +
           (target.Port.empty() ? std::string() : " port " + target.Port);
}

}  // namespace

BaseLock::~BaseLock() { platform::ReleaseInstanceLock(lock_); }

bool BaseLock::Claim(const BaseTarget& target, RunResult& refused) {
    const std::string tag = BaseTag(target);
    // The lock lies where the desktop wizard's lies (per user), under a name of its own.
    lock_ = platform::AcquireInstanceLock(("vxsyswiz-cli base " + (tag.empty() ? "library" : tag)).c_str());
    // The lock stays in lock_ until the destructor releases it, so the object must outlive the
    // run.
    if (lock_) return true;
    refused = {UnattendedAlreadyRunning, "already-running", "",
               "another vxsyswiz-cli is working on " + BaseNamed(target), resultcode::AlreadyRunning};
    return false;
}

void NameLogsAfterBase(const BaseTarget& target) {
    const std::string tag = BaseTag(target);
    if (tag.empty()) return;
    SetReportLogName("VxSysWiz-" + tag + ".log");
    platform::SetProcessEnv("VARNOX_LOG_TAG", tag.c_str());
}
