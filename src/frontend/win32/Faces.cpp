// The face a layout names may be missing, or be taken by one without Latin letters (a
// system set to another language maps the Japanese system fonts' names onto its own
// fonts): the pages' labels then show boxes where "VARNOX" and "STEP 1/7" should be, or
// they come out in whatever face the system thinks nearest (a fixed-pitch one for the
// proportional page font, say). Each face name is therefore checked once, at its first
// use: it is kept where it is installed and draws both scripts in the character set the
// layout asks for; otherwise the first installed face of the list below that draws both
// takes its place, one of the layout face's pitch before any other (the confirmation
// summary's columns line up only in a fixed-pitch face).
#include <array>
#include <map>
#include <string>
#include <tuple>

#include "platform/win32/Utf16.h"
#include "frontend/win32/Internal.h"

namespace ui::win32 {

namespace {

struct Fallback {
    const wchar_t* face;
    bool fixedPitch;
};

// The order of the fall-backs: the Japanese system fonts by their Japanese and their
// Latin names (the proportional ones first, as most of the layouts use them), the newer
// Japanese desktop fonts, then the free Japanese fonts a Linux system under wine has.
constexpr std::array<Fallback, 15> FallbackFaces{{
    {L"ＭＳ Ｐゴシック", false},
    {L"MS PGothic", false},
    {L"ＭＳ ゴシック", true},
    {L"MS Gothic", true},
    {L"Meiryo UI", false},
    {L"Meiryo", false},
    {L"Yu Gothic UI", false},
    {L"Yu Gothic", false},
    {L"IPAPGothic", false},
    {L"IPAGothic", true},
    {L"Noto Sans CJK JP", false},
    {L"Noto Sans Mono CJK JP", true},
    {L"Takao PGothic", false},
    {L"Takao Gothic", true},
    {L"VL Gothic", true},
}};

// A sample of what the pages show: Latin letters, digits and signs, kana and kanji.
constexpr wchar_t LatinSample[] = L"VARNOXSTEPabz019/";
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

struct Drawn {
    bool bothScripts = false;
    bool fixedPitch = false;
};

// What GDI draws for the name in this character set (the drawing asks for the same, and
// the set can change which face a name gets): whether it has glyphs of both scripts, and
// its pitch. The glyphs are those of the face itself, as GetGlyphIndicesW reports them:
// a system may fill gaps from linked fonts when it draws, but not every system does.
Drawn Examine(const std::wstring& face, BYTE charset) {
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = charset;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    Drawn drawn;
    drawn.bothScripts = HasGlyphs(dc, LatinSample) && HasGlyphs(dc, JapaneseSample);
    TEXTMETRICW metrics{};
    // TMPF_FIXED_PITCH set means a variable pitch.
    drawn.fixedPitch = GetTextMetricsW(dc, &metrics) && !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return drawn;
}

// Whether a face of this name is installed at all (a missing one would be replaced by
// whatever GDI thinks nearest). Names the system maps onto a face of its own count.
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

// The pitch the layout means: that of the list's entry of the same name, else
// proportional.
bool MeantFixedPitch(const std::wstring& face) {
    for (const Fallback& fallback : FallbackFaces)
        if (face == fallback.face) return fallback.fixedPitch;
    return false;
}

std::wstring Choose(const std::wstring& face, BYTE charset) {
    if (Installed(face) && Examine(face, charset).bothScripts) return face;
    const bool fixedPitch = MeantFixedPitch(face);
    std::wstring anyPitch;
    for (const Fallback& candidate : FallbackFaces) {
        if (!Installed(candidate.face)) continue;
        const Drawn drawn = Examine(candidate.face, charset);
        if (!drawn.bothScripts) continue;
        if (drawn.fixedPitch == fixedPitch) return candidate.face;
        if (anyPitch.empty()) anyPitch = candidate.face;
    }
    // No face of the list draws both: the layout's own, as the system maps it.
    return anyPitch.empty() ? face : anyPitch;
}

}  // namespace

std::wstring DrawableFace(const std::string& layoutFace, BYTE charset) {
    static std::map<std::tuple<std::string, BYTE>, std::wstring> chosen;
    const auto key = std::make_tuple(layoutFace, charset);
    if (auto it = chosen.find(key); it != chosen.end()) return it->second;
    std::wstring face = Choose(platform::Utf8ToUtf16(layoutFace), charset);
    chosen.emplace(key, face);
    return face;
}

}  // namespace ui::win32
