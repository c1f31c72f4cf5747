/*
 * Folds and compares ASCII text byte by byte, and turns UTF-16LE bytes into UTF-8. The decoder
 * reads one two-byte unit at a time, settles surrogates itself, and hands the encoder only
 * finished code points.
 */
#include "platform/Text.h"

#include <cstdint>

namespace platform {

std::string FoldAscii(std::string text) {
    for (char& c : text) c = FoldAscii(c);
    return text;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Equal lengths keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

namespace {

// Needs i + 1 within bytes. The unsigned casts stop bytes from 0x80 up sign-extending: 0x42 0x30
// gives 0x3042.
uint32_t UnitAt(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]) | static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

bool Utf16LeToUtf8(std::string_view bytes, std::string& utf8, Utf16Faults faults) {
    const bool reject = faults == Utf16Faults::Reject;
    // Cleared before bytes is read, so bytes must not view utf8's own buffer.
    utf8.clear();
    utf8.reserve(bytes.size());
    if (reject && bytes.size() % 2 != 0) return false;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t code = UnitAt(bytes, i);
        if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
            if (!reject) {
                utf8 += '?';
                continue;
            }
            // The low unit occupies i + 2 and i + 3, so both must exist before it is read.
            if (IsLowSurrogate(code) || i + 3 >= bytes.size()) return false;
            const uint32_t low = UnitAt(bytes, i + 2);
            if (!IsLowSurrogate(low)) return false;
            // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            // Together with the loop's own step, this passes all four bytes of the pair.
            i += 2;
        }
        AppendUtf8(utf8, code);
    }
    return true;
}

}  // namespace platform
