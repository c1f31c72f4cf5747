/*
 * Turns a key, an optional subkey and a value name into a 32-bit read or write in the current
 * user's registry. Reader and writer build the path the same way and skip the platform call when
 * it does not fit or the value name is null.
 */
#include "store/Registry.h"

#include <cstdio>

#include "platform/Platform.h"
#include "state/WizardState.h"

namespace {

constexpr int KeyPathSize = 640;

// Forms "<root>\<key>" or "<root>\<key>\<subkey>". False when the path does not
// fit: a cut path would name some other key.
bool FormKeyPath(char (&path)[KeyPathSize], const char* key, const char* subkey) {
    const char* root = AppStrings[AppRegistryRoot];
    if (!key) key = "";
    int length = (subkey && subkey[0])
                     ? std::snprintf(path, sizeof path, "%s\\%s\\%s", root, key, subkey)
                     : std::snprintf(path, sizeof path, "%s\\%s", root, key);
    // snprintf returns the length the whole path needs, without the terminator: 639 still fits the
    // 640 bytes, 640 means it was cut.
    return length >= 0 && length < KeyPathSize;
}

}  // namespace

int ReadRegistryDword(const char* key, const char* subkey, const char* valueName,
                      int32_t* out, int32_t def) {
    char path[KeyPathSize];
    uint32_t value = 0;
    if (!valueName || !FormKeyPath(path, key, subkey) ||
        platform::ReadUserDword(path, valueName, &value) != platform::RegResult::Ok) {
        if (out) *out = def;
        return 0;
    }
    if (out) *out = static_cast<int32_t>(value);
    return 1;
}

int WriteRegistryDword(const char* key, const char* subkey, const char* valueName,
                       int32_t value) {
    char path[KeyPathSize];
    if (!valueName || !FormKeyPath(path, key, subkey)) return 0;
    // A negative value survives the round trip: -1 is passed on as 0xFFFFFFFF and the reader casts
    // it back.
    return platform::WriteUserDword(path, valueName, static_cast<uint32_t>(value)) ? 1 : 0;
}

namespace {
constexpr const char* DialupValue = "Dialup";
}

int ReadDialupChoice(int32_t* out) {
    // A stored 0 and a failed read both leave 0 in out; only the return value tells them apart.
    return ReadRegistryDword(AppStrings[AppRegistrySubkey], "", DialupValue, out, 0);
}

int StoreDialupChoice(int32_t value) {
    return WriteRegistryDword(AppStrings[AppRegistrySubkey], "", DialupValue, value);
}
