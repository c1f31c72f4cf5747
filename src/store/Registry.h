// 32-bit values under HKEY_CURRENT_USER "Software\Orvan\<key>[\<subkey>]", shared
// with the sibling tools (key: the tools' common key, AppStrings[AppRegistrySubkey]).
#pragma once

#include <cstdint>

// Returns 1 when the value was read into out, 0 when out received def.
int ReadRegistryDword(const char* key, const char* subkey, const char* valueName,
                      int32_t* out, int32_t def);
// Returns 1 when the value was stored, else 0.
int WriteRegistryDword(const char* key, const char* subkey, const char* valueName,
                       int32_t value);

// The "Dialup" choice (1: a dial-up line is used alongside) under the tools' key: read
// at start-up (0 when there is none), stored at the end of a registration.
int ReadDialupChoice(int32_t* out);
int StoreDialupChoice(int32_t value);
