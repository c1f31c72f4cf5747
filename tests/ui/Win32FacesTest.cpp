// The face the Win32 front-end draws a layout's face name with, on the system the test
// runs on (wine with the IPA fonts, or Windows): whatever the name, an installed face
// that GDI draws Latin letters and Japanese with in the layouts' character set, of the
// pitch the name means where one of that pitch has both.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "frontend/win32/Internal.h"
#include "platform/win32/Utf16.h"

namespace {

struct Face {
    bool installed = false;
    bool latin = false;
    bool japanese = false;
    bool fixedPitch = false;
};

bool AllGlyphs(HDC dc, const std::wstring& text) {
    std::wstring glyphs(text.size(), L'\0');
    GetGlyphIndicesW(dc, text.c_str(), int(text.size()), reinterpret_cast<WORD*>(glyphs.data()),
                     GGI_MARK_NONEXISTING_GLYPHS);
    return glyphs.find(wchar_t(0xFFFF)) == std::wstring::npos;
}

int CALLBACK Found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

Face Examine(const std::wstring& name) {
    Face face;
    LOGFONTW lf{};
    lf.lfHeight = -16;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
    HDC dc = CreateCompatibleDC(nullptr);
    EnumFontFamiliesExW(dc, &lf, Found, reinterpret_cast<LPARAM>(&face.installed), 0);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    face.latin = AllGlyphs(dc, L"VARNOX STEP 1/7 Next");
    face.japanese = AllGlyphs(dc, L"ベース基本設定ウィザードを開始します");
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    face.fixedPitch = !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return face;
}

TEST(Win32FacesTest, EveryLayoutFaceNameGetsAnInstalledFaceWithBothScriptsOfItsPitch) {
    const Face proportional = Examine(L"IPAPGothic"), fixed = Examine(L"IPAGothic");
    if (!(proportional.latin && proportional.japanese && fixed.latin && fixed.japanese))
        GTEST_SKIP() << "the IPA fonts (fonts-ipafont) are not installed";
    const struct {
        const char* layoutFace;
        bool fixedPitch;
    } cases[] = {
        {"ＭＳ Ｐゴシック", false},  // the pages' face
        {"ＭＳ ゴシック", true},    // the confirmation summary's, whose columns line up
        {"No Such Face 7", false},  // unknown: GDI alone would give its nearest
        {"VL Gothic", true},        // a fixed-pitch fall-back, where it is missing
        {"IPAGothic", true},        // installed with both: itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layoutFace);
        const std::wstring chosen = ui::win32::DrawableFace(c.layoutFace, SHIFTJIS_CHARSET);
        const Face face = Examine(chosen);
        EXPECT_TRUE(face.installed) << platform::Utf16ToUtf8(chosen);
        EXPECT_TRUE(face.latin) << platform::Utf16ToUtf8(chosen);
        EXPECT_TRUE(face.japanese) << platform::Utf16ToUtf8(chosen);
        EXPECT_EQ(face.fixedPitch, c.fixedPitch) << platform::Utf16ToUtf8(chosen);
    }
    EXPECT_EQ(ui::win32::DrawableFace("IPAGothic", SHIFTJIS_CHARSET), L"IPAGothic");
}

}  // namespace
