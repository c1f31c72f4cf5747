#include "ui/Types.h"

namespace ui {

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Form: return "Form";
    case Kind::Panel: return "Panel";
    case Kind::Bevel: return "Bevel";
    case Kind::Label: return "Label";
    case Kind::Button: return "Button";
    case Kind::Edit: return "Edit";
    case Kind::RadioButton: return "RadioButton";
    case Kind::CheckBox: return "CheckBox";
    case Kind::ComboBox: return "ComboBox";
    case Kind::ListBox: return "ListBox";
    case Kind::Memo: return "Memo";
    case Kind::ProgressBar: return "ProgressBar";
    case Kind::GroupBox: return "GroupBox";
    case Kind::Image: return "Image";
    }
    return "?";
}

std::string LongHint(std::string_view hint) {
    auto bar = hint.find('|');
    return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

std::string ShortHint(std::string_view hint) {
    return std::string(hint.substr(0, hint.find('|')));
}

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

}  // namespace ui
