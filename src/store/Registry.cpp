#include "store/Registry.h"

#include <cstdio>

#include "platform/Platform.h"
#include "state/WizardState.h"

namespace {

constexpr int KeyPathSize = 640;

// Forms "<root>\<product>" or "<root>\<product>\<subkey>". False when the path does not
// fit: a cut path would name some other key.
bool FormKeyPath(char (&path)[KeyPathSize], const char* product, const char* subkey) {
    const char* root = AppStrings[AppRegistryRoot];
    if (!product) product = "";
    int length = (subkey && subkey[0])
                     ? std::snprintf(path, sizeof path, "%s\\%s\\%s", root, product, subkey)
                     : std::snprintf(path, sizeof path, "%s\\%s", root, product);
    return length >= 0 && length < KeyPathSize;
}

}  // namespace

int ReadRegistryDword(const char* product, const char* subkey, const char* valueName,
                      int32_t* out, int32_t def) {
    char path[KeyPathSize];
    uint32_t value = 0;
    if (!valueName || !FormKeyPath(path, product, subkey) ||
        platform::ReadUserDword(path, valueName, &value) != platform::RegResult::Ok) {
        if (out) *out = def;
        return 0;
    }
    if (out) *out = static_cast<int32_t>(value);
    return 1;
}

int WriteRegistryDword(const char* product, const char* subkey, const char* valueName,
                       int32_t value) {
    char path[KeyPathSize];
    if (!valueName || !FormKeyPath(path, product, subkey)) return 0;
    return platform::WriteUserDword(path, valueName, static_cast<uint32_t>(value)) ? 1 : 0;
}
