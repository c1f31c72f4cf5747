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
// The ANSI code page's forms, as the system's "A" functions convert (for data that the
// system hands over in that code page, not for paths).
std::wstring AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::wstring_view utf16);
// The wizard's form of a path the system gave: Shift-JIS, or the Shift-JIS of its short
// (8.3) form when the path holds a character that code page 932 lacks and the volume
// keeps short names, so that the path still names the same file.
std::string PathToSjis(const std::wstring& path);

}  // namespace platform
