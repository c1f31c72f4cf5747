#include "store/ProfileText.h"

#include "platform/Text.h"

bool SameTextIgnoringCase(const char* a, const char* b) {
    // Byte-wise on purpose: the texts are Shift-JIS, and a locale-aware comparison would
    // fold the trail bytes of double-byte characters.
    return platform::SameIgnoringAsciiCase(a, b);
}
