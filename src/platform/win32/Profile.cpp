// Private-profile reading through the system. The file is in the ANSI code page, so
// names, defaults and values cross in that code page, as the "A" functions have them,
// and come back as the file's bytes; the path is the wizard's Shift-JIS and reaches the
// system in UTF-16, which the "A" functions could not give it on a system whose ANSI code
// page lacks the folder's characters.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/Platform.h"
#include "platform/win32/Utf16.h"

namespace platform {
namespace {

// A name or a default as the system takes it; null stays null (the listing forms).
struct WideArg {
    explicit WideArg(const char* text) : null(text == nullptr), wide(text ? AnsiToUtf16(text) : std::wstring()) {}
    const wchar_t* get() const { return null ? nullptr : wide.c_str(); }
    bool null;
    std::wstring wide;
};

// The longest head of text of at most max bytes that ends on a character boundary.
std::size_t CharBoundaryCut(const std::string& text, std::size_t max) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t width = IsDBCSLeadByte(static_cast<BYTE>(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + width > max) break;
        end += width;
    }
    return end;
}

}  // namespace

uint32_t ReadProfileSectionNames(char* buf, uint32_t size, const char* path) {
    if (!buf || size == 0) return 0;
    std::vector<wchar_t> wide(size, L'\0');
    const DWORD length = GetPrivateProfileSectionNamesW(wide.data(), size, SjisToUtf16(path ? path : "").c_str());
    // The names and their NULs, without the list's final NUL.
    const std::string names = Utf16ToAnsi(std::wstring_view(wide.data(), std::min<DWORD>(length, size)));
    if (names.size() + 1 <= size) {
        // The list's final NUL, and the second one the system puts after a cut list.
        std::copy(names.begin(), names.end(), buf);
        std::fill(buf + names.size(), buf + std::min<std::size_t>(names.size() + 2, size), '\0');
        return static_cast<uint32_t>(names.size());
    }
    // Longer in bytes than in characters: cut as the system cuts a list, its last name
    // shortened and two NULs after it.
    if (size < 2) {
        buf[0] = '\0';
        return 0;
    }
    const std::size_t kept = CharBoundaryCut(names, size - 2);
    std::copy(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(kept), buf);
    std::fill(buf + kept, buf + size, '\0');
    return size - 2;
}

uint32_t ReadProfileString(const char* section, const char* key, const char* def, char* out, uint32_t size,
                           const char* path) {
    if (!out || size == 0) return 0;
    const WideArg wideSection(section), wideKey(key), wideDef(def ? def : "");
    std::vector<wchar_t> wide(size, L'\0');
    const DWORD length = GetPrivateProfileStringW(wideSection.get(), wideKey.get(), wideDef.get(), wide.data(), size,
                                                  SjisToUtf16(path ? path : "").c_str());
    const std::string value = Utf16ToAnsi(std::wstring_view(wide.data(), std::min<DWORD>(length, size)));
    const std::size_t kept = CharBoundaryCut(value, size - 1);
    std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(kept), out);
    out[kept] = '\0';
    return static_cast<uint32_t>(kept);
}

uint32_t ReadProfileInt(const char* section, const char* key, int def, const char* path) {
    const WideArg wideSection(section), wideKey(key);
    return GetPrivateProfileIntW(wideSection.get(), wideKey.get(), def, SjisToUtf16(path ? path : "").c_str());
}

}  // namespace platform
