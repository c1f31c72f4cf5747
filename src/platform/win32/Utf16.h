// UTF-16 forms of the wizard's texts, for the Win32 API and the Win32 front-end.
// Shift-JIS is code page 932 whatever the system's ANSI code page is. Characters that
// have no form in the target become '?'.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring SjisToUtf16(std::string_view sjis);
std::string Utf16ToSjis(std::wstring_view utf16);
std::wstring Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::wstring_view utf16);

}  // namespace platform
