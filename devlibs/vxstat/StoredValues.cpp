/*
 * Turns a kind and an index into one value name, shared by storing and loading so that both reach
 * the same entry.
 */
#include "StoredValues.h"

#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace vxstat {

namespace {

constexpr char kKey[] = "Software\\Orvan\\VxStat\\Values";

bool ValidIndex(int index) { return index >= 0 && index < kValueIndexes; }

std::string ValueName(ValueKind kind, int index) {
    return (kind == ValueKind::Progress ? "Progress" : "AppInfo") + std::to_string(index);
}

}  // namespace

bool StoreValue(ValueKind kind, int index, int value) {
    if (!ValidIndex(index)) return false;
    // A negative value keeps its bits: -1 is stored as 4294967295, and the cast in LoadValue
    // restores -1.
    return platform::WriteUserDword(kKey, ValueName(kind, index).c_str(), static_cast<uint32_t>(value));
}

int LoadValue(ValueKind kind, int index) {
    if (!ValidIndex(index)) return 0;
    uint32_t value = 0;
    // A failed read looks the same to the caller as a stored 0.
    if (platform::ReadUserDword(kKey, ValueName(kind, index).c_str(), &value) != platform::RegResult::Ok) return 0;
    return static_cast<int>(value);
}

}  // namespace vxstat
