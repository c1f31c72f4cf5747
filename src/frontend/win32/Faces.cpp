// The face a layout names may be missing, or be taken by one without Latin letters (a
// system set to another language maps the Japanese system fonts' names onto its own
// fonts): the pages' labels then show boxes where "VARNOX" and "STEP 1/7" should be.
// Each face name is therefore checked once, at its first use, for glyphs of both
// scripts; where it lacks either, the first installed face of the list below that has
// both takes its place.
#include <array>
#include <map>
#include <string>

#include "platform/win32/Utf16.h"
#include "frontend/win32/Internal.h"

namespace ui::win32 {

namespace {

// The order of the fall-backs: the Japanese system fonts by their Japanese and their
// Latin names (the proportional ones first, as the layouts use them), the newer
// Japanese desktop fonts, then the free Japanese fonts a Linux system under wine has.
constexpr std::array<const wchar_t*, 12> FallbackFaces{
    L"ＭＳ Ｐゴシック", L"MS PGothic", L"ＭＳ ゴシック", L"MS Gothic", L"Meiryo UI", L"Meiryo",
    L"Yu Gothic UI",   L"Yu Gothic",  L"IPAPGothic",  L"IPAGothic", L"Noto Sans CJK JP", L"Takao PGothic",
};

// A sample of what the pages show: Latin letters and digits, kana and kanji.
constexpr wchar_t LatinSample[] = L"VARNOXSTEPabz019";
constexpr wchar_t JapaneseSample[] = L"あアベ設定";

bool HasGlyphs(HDC dc, const wchar_t* text) {
    const int n = lstrlenW(text);
    WORD glyphs[32] = {};
    if (n > int(std::size(glyphs))) return false;
    if (GetGlyphIndicesW(dc, text, n, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return false;
    for (int i = 0; i < n; ++i)
        if (glyphs[i] == 0xFFFF) return false;
    return true;
}

// The face GDI gives for the name, and whether it draws both scripts.
bool DrawsBoth(const std::wstring& face) {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return false;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const bool both = HasGlyphs(dc, LatinSample) && HasGlyphs(dc, JapaneseSample);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return both;
}

// Whether a face of this name is installed at all (a missing one would be replaced by
// whatever GDI thinks nearest).
int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool Installed(const std::wstring& face) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &lf, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

}  // namespace

std::wstring DrawableFace(const std::string& layoutFace) {
    static std::map<std::string, std::wstring> chosen;
    if (auto it = chosen.find(layoutFace); it != chosen.end()) return it->second;
    std::wstring face = platform::Utf8ToUtf16(layoutFace);
    if (!DrawsBoth(face)) {
        for (const wchar_t* candidate : FallbackFaces)
            if (Installed(candidate) && DrawsBoth(candidate)) {
                face = candidate;
                break;
            }
    }
    chosen.emplace(layoutFace, face);
    return face;
}

}  // namespace ui::win32
