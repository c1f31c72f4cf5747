// System clock, local time and the user's date and time separators.
#include <windows.h>

#include "platform/Native.h"
#include "platform/Platform.h"
#include "platform/win32/Utf16.h"

namespace platform {

namespace native {
namespace {

// The buffer holds 16 characters including the NUL. A longer separator makes the call fail, which
// ends in the fallback too.
std::string LocaleText(LCTYPE item, const char* fallback) {
    wchar_t text[16];
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, static_cast<int>(std::size(text)));
    // The length counts the terminating NUL: 0 is a failure and 1 an empty text. A "/" gives 2, so
    // one character is converted.
    if (length <= 1) return fallback;
    return Utf16ToSjis(std::wstring_view(text, static_cast<std::size_t>(length - 1)));
}

}  // namespace

// Wraps to 0 after about 49.7 days, so compare ticks by unsigned difference.
uint32_t TickCount() { return GetTickCount(); }

void SleepMs(uint32_t ms) { Sleep(ms); }

std::string DateSeparator() { return LocaleText(LOCALE_SDATE, "/"); }

std::string TimeSeparator() { return LocaleText(LOCALE_STIME, ":"); }

}  // namespace native

LocalTime NowLocal() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace platform
