// Small helpers shared by the readers of the profile file.
#pragma once

#include <cstdint>

// Text values of the profile file are read through a buffer of this size.
constexpr uint32_t ProfileTextSize = 320;

// ASCII comparison without regard to letter case; other bytes must match exactly.
bool SameTextIgnoringCase(const char* a, const char* b);
