// 32-bit values under HKEY_CURRENT_USER "Software\Orvan\<product>[\<subkey>]", shared
// with the sibling tools.
#pragma once

#include <cstdint>

// Returns 1 when the value was read into out, 0 when out received def.
int ReadRegistryDword(const char* product, const char* subkey, const char* valueName,
                      int32_t* out, int32_t def);
// Returns 1 when the value was stored, else 0.
int WriteRegistryDword(const char* product, const char* subkey, const char* valueName,
                       int32_t value);
