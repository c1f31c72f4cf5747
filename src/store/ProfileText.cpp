#include "store/ProfileText.h"

namespace {
unsigned char AsciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
}  // namespace

bool SameTextIgnoringCase(const char* a, const char* b) {
    // Byte-wise on purpose: the texts are Shift-JIS, and a locale-aware comparison would
    // fold the trail bytes of double-byte characters.
    for (;; ++a, ++b) {
        unsigned char ca = AsciiLower(static_cast<unsigned char>(*a));
        unsigned char cb = AsciiLower(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}
