// What each system supplies to the common code in this folder. Not for callers outside
// the platform layer.
#pragma once

#include <cstdint>
#include <string>

namespace platform::native {

uint32_t TickCount();
void SleepMs(uint32_t ms);
// Date and time separators of the user's regional settings, as Shift-JIS text.
std::string DateSeparator();
std::string TimeSeparator();

}  // namespace platform::native
