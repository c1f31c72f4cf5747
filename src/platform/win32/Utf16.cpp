// Text conversion through UTF-16 with the system's code page 932 tables.
#include "platform/win32/Utf16.h"

#include <windows.h>

#include "platform/Platform.h"

namespace platform {
namespace {

constexpr UINT kShiftJis = 932;

// Returns an empty string both for empty input and for a failed conversion; callers that need the
// difference must look at the input.
std::wstring ToWide(UINT codePage, DWORD flags, std::string_view text) {
    if (text.empty()) return {};
    // The first call only measures. The second must get the same code page, flags and text, or the
    // length would not match.
    const int length = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string FromWide(UINT codePage, DWORD flags, std::wstring_view wide) {
    if (wide.empty()) return {};
    const bool ansi = codePage != CP_UTF8;
    // The system rejects a default character for UTF-8, so '?' is passed only for the other code
    // pages.
    const char* fallback = ansi ? "?" : nullptr;
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           fallback, nullptr);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), text.data(), length, fallback,
                        nullptr);
    return text;
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Character by character, so that each byte sequence without a character becomes one
// '?' rather than the system's replacement character.
std::wstring SjisToUtf16Each(std::string_view sjis) {
    std::wstring wide;
    for (std::size_t i = 0; i < sjis.size();) {
        // A lead byte without a valid trail is taken alone, so the next byte is not swallowed:
        // 0x81 0x20 becomes '?' and a space.
        const bool pair = i + 1 < sjis.size() && IsLeadByte(static_cast<unsigned char>(sjis[i])) &&
                          IsTrailByte(static_cast<unsigned char>(sjis[i + 1]));
        const std::size_t width = pair ? 2 : 1;
        const std::wstring one = ToWide(kShiftJis, MB_ERR_INVALID_CHARS, sjis.substr(i, width));
        wide += one.empty() ? std::wstring(L"?") : one;
        i += width;
    }
    return wide;
}

}  // namespace

std::wstring SjisToUtf16(std::string_view sjis) {
    // The strict flag makes one invalid sequence fail the whole text. Only then is the slower
    // character-by-character pass needed.
    const std::wstring wide = ToWide(kShiftJis, MB_ERR_INVALID_CHARS, sjis);
    return wide.empty() && !sjis.empty() ? SjisToUtf16Each(sjis) : wide;
}

std::string Utf16ToSjis(std::wstring_view utf16) {
    // Code page 932 has nothing outside the basic plane: a surrogate pair is one
    // character without a form, one '?'.
    std::wstring plain;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const wchar_t c = utf16[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool pair = high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF;
        // Either half of a pair, or a lone surrogate, becomes '?'; the step below then skips the
        // low half, so a pair gives one mark and not two.
        plain += c >= 0xD800 && c <= 0xDFFF ? L'?' : c;
        if (pair) ++i;
    }
    // Without this flag the system may substitute a similar-looking character instead of the '?'.
    return FromWide(kShiftJis, WC_NO_BEST_FIT_CHARS, plain);
}

// With no strict flag, malformed UTF-8 does not fail the call but becomes replacement characters,
// which Utf8ToSjis then turns into '?'.
std::wstring Utf8ToUtf16(std::string_view utf8) { return ToWide(CP_UTF8, 0, utf8); }

std::string Utf16ToUtf8(std::wstring_view utf16) { return FromWide(CP_UTF8, 0, utf16); }

std::wstring AnsiToUtf16(std::string_view ansi) { return ToWide(CP_ACP, 0, ansi); }

// Does not use FromWide, which forces '?' as the default: here the code page's own default
// character applies, and best-fit substitutes are allowed.
std::string Utf16ToAnsi(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int length = WideCharToMultiByte(CP_ACP, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

std::string PathToSjis(const std::wstring& path) {
    std::string sjis = Utf16ToSjis(path);
    // The round trip detects loss: a character without a Shift-JIS form comes back as '?' and the
    // paths differ.
    if (SjisToUtf16(sjis) == path) return sjis;
    // The measuring call counts the terminating NUL, while the filling call below leaves it out. A
    // second result not smaller than the first therefore means that the path no longer fits.
    const DWORD length = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (length == 0) return sjis;
    std::wstring shortPath(length, L'\0');
    const DWORD written = GetShortPathNameW(path.c_str(), shortPath.data(), length);
    if (written == 0 || written >= length) return sjis;
    shortPath.resize(written);
    std::string shortSjis = Utf16ToSjis(shortPath);
    // The short form can still hold characters that do not convert, so it must pass the same round
    // trip. Otherwise the lossy long form is returned.
    return SjisToUtf16(shortSjis) == shortPath ? shortSjis : sjis;
}

std::string SjisToUtf8(std::string_view sjis) { return Utf16ToUtf8(SjisToUtf16(sjis)); }

std::string Utf8ToSjis(std::string_view utf8) { return Utf16ToSjis(Utf8ToUtf16(utf8)); }

}  // namespace platform
