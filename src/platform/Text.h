// Small text routines every layer needs the same way: ASCII case folding that leaves the
// other bytes alone (a locale's tolower may change bytes above 0x7F, which in Shift-JIS
// are lead bytes and half-width katakana), and the decoding of UTF-16LE text, which
// Windows editors save as "Unicode".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// 'A'..'Z' to 'a'..'z'; every other byte as it is.
constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string FoldAscii(std::string text);
// The same bytes but for the case of ASCII letters.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// What to make of UTF-16 units that do not form a character.
enum class Utf16Faults {
    // Fail: an odd last byte, a low surrogate first, a high surrogate without its low one.
    // A surrogate pair is one character.
    Reject,
    // As Windows converts to a code page without such characters: every surrogate unit,
    // paired or not, becomes '?', and an odd last byte is dropped.
    EachUnitQuestionMark,
};

// UTF-16LE bytes (after the byte-order mark) as UTF-8 into utf8. False only with
// Utf16Faults::Reject and a fault in the text (utf8 then holds no more than a part).
bool Utf16LeToUtf8(std::string_view bytes, std::string& utf8, Utf16Faults faults);

}  // namespace platform
