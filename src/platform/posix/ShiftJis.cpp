// Shift-JIS (code page 932) <-> UTF-8 through iconv.
#include <iconv.h>

#include <cerrno>

#include "platform/Platform.h"

namespace platform {
namespace {

// Bytes a character occupies at the head of the input, so that a character that cannot
// be converted is replaced by one '?' however many bytes it has.
using CharLength = std::size_t (*)(const unsigned char* p, std::size_t left);

std::size_t SjisCharLength(const unsigned char* p, std::size_t left) {
    const bool lead = (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC);
    const bool trail = left >= 2 && p[1] >= 0x40 && p[1] <= 0xFC && p[1] != 0x7F;
    return lead && trail ? 2 : 1;
}

std::size_t Utf8CharLength(const unsigned char* p, std::size_t left) {
    std::size_t length = 1;
    if (*p >= 0xF0 && *p <= 0xF4) length = 4;
    else if (*p >= 0xE0) length = *p <= 0xEF ? 3 : 1;
    else if (*p >= 0xC2) length = 2;
    if (length > left) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 1;
    }
    return length;
}

std::string Convert(std::string_view input, const char* to, const char* from, CharLength charLength) {
    std::string output;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without the converter only ASCII is safe to pass on.
        for (unsigned char c : input) output += c < 0x80 ? static_cast<char>(c) : '?';
        return output;
    }
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char chunk[256];
    while (inLeft > 0) {
        char* out = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        output.append(chunk, static_cast<std::size_t>(out - chunk));
        if (error == EILSEQ || error == EINVAL) {
            const std::size_t skip = charLength(reinterpret_cast<unsigned char*>(in), inLeft);
            output += '?';
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (error != 0 && error != E2BIG) {
            break;
        }
    }
    iconv_close(cd);
    return output;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) { return Convert(sjis, "UTF-8", "CP932", SjisCharLength); }

std::string Utf8ToSjis(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8", Utf8CharLength); }

}  // namespace platform
