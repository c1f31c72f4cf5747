/*
 * Names control kinds and takes hints, captions and UTF-8 texts apart, with no state between
 * calls. StripAccelerators and AcceleratorOf both consume "&&" as a pair from the left, so they
 * agree on which ampersands are marks. CharCount and FirstChars both count the bytes that start a
 * character, so a count from one is a valid length for the other.
 */
#include "ui/Types.h"

#include <iterator>

namespace ui {

// A new Kind needs its name at the same place in this table; a value past the end yields "?".
const char* KindName(Kind kind) {
    // In the order of the enumeration.
    static constexpr const char* names[] = {"Form", "Panel", "Bevel", "Label", "Button", "Edit", "RadioButton",
                                            "CheckBox", "ComboBox", "ListBox", "Memo", "ProgressBar", "GroupBox",
                                            "Image"};
    const auto i = std::size_t(kind);
    return i < std::size(names) ? names[i] : "?";
}

std::string LongHint(std::string_view hint) {
    auto bar = hint.find('|');
    return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

std::string ShortHint(std::string_view hint) {
    return std::string(hint.substr(0, hint.find('|')));
}

// "Save && E&xit" becomes "Save & Exit"; a lone '&' at the very end is dropped as well.
std::string StripAccelerators(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

// The first single '&' decides: if no ASCII letter or digit follows it, the result is 0 and later
// marks are not tried.
char AcceleratorOf(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        char next = caption[i + 1];
        if (next == '&') {
            ++i;
            continue;
        }
        if (next >= 'a' && next <= 'z') return char(next - 'a' + 'A');
        if ((next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9')) return next;
        return 0;
    }
    return 0;
}

std::size_t CharCount(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts where character n starts, so no character is split: for "aéb" and n = 2 the cut falls
// before 'b', after 3 bytes. The result is a view into the argument and must not outlive it.
std::string_view FirstChars(std::string_view utf8, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && count++ == n) return utf8.substr(0, i);
    return utf8;
}

}  // namespace ui
