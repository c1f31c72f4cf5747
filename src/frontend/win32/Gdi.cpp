// Fonts, brushes and DPI arithmetic. GDI objects are made once per distinct value and
// kept until the front-end goes: a wizard uses a handful of each.
#include <algorithm>
#include <map>
#include <tuple>

#include "platform/win32/Utf16.h"
#include "frontend/win32/Internal.h"

namespace ui::win32 {

namespace {

// Functions of newer systems, looked up at run time so that the program still starts
// where they are missing.
template <class Fn>
Fn User32Function(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

using FontKey = std::tuple<std::string, int, bool, int, UINT>;
std::map<FontKey, HFONT> fonts;
std::map<COLORREF, HBRUSH> brushes;

BYTE CharsetCode(Charset charset) {
    switch (charset) {
    case Charset::ShiftJis: return SHIFTJIS_CHARSET;
    case Charset::Ansi: return ANSI_CHARSET;
    default: return DEFAULT_CHARSET;
    }
}

}  // namespace

UINT SystemDpi() {
    static const UINT dpi = [] {
        if (auto fn = User32Function<GetDpiForSystemFn>("GetDpiForSystem")) return fn();
        HDC screen = GetDC(nullptr);
        const UINT value = UINT(GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
        return value ? value : 96u;
    }();
    return dpi;
}

UINT TextScalePercent() {
    static const UINT percent = [] {
        DWORD value = 0, size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", L"TextScaleFactor",
                         RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
            return 100u;
        // The settings page offers 100 to 225 %; anything else is held to that range.
        return UINT(std::clamp<DWORD>(value, 100, 225));
    }();
    return percent;
}

namespace {

// The most a layout may be grown to for every form to fit the work area; 0: no limit.
UINT fittingDpi = 0;
// The largest client area of a framed form so far, and the largest frame: what must fit.
Size largestClient;
SIZE largestFrame{0, 0};

}  // namespace

UINT LayoutDpi(UINT screenDpi) {
    const UINT dpi = UINT(MulDiv(int(screenDpi), int(TextScalePercent()), 100));
    return fittingDpi != 0 && fittingDpi < dpi ? fittingDpi : dpi;
}

RECT WorkAreaPixels() {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT r{};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info))
        r = info.rcWork;
    else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
        r = {};
    // A work area not known yet (the desktop still starting) or implausibly small next to
    // the screen: the screen.
    if (r.right - r.left < screenWidth / 2 || r.bottom - r.top < screenHeight / 2)
        r = {0, 0, screenWidth, screenHeight};
    return r;
}

bool FitLayoutDpi(const Form& form) {
    const Size client = form.ClientSize();
    if (client.Width <= 0 || client.Height <= 0 || form.GetBorderStyle() == BorderStyle::None) return false;
    // The frame is the system's at the screen's DPI, whatever the layout's.
    const RECT frame = AdjustedWindowRect(0, 0, FormStyle(form), FormExStyle(form), SystemDpi());
    largestClient = {std::max(largestClient.Width, client.Width), std::max(largestClient.Height, client.Height)};
    largestFrame = {std::max(largestFrame.cx, frame.right - frame.left), std::max(largestFrame.cy, frame.bottom - frame.top)};
    // Worked out afresh each time from the work area as it is now, so that a work area
    // that changes (or was not yet known) is followed.
    const RECT work = WorkAreaPixels();
    const int roomWidth = (work.right - work.left) - largestFrame.cx;
    const int roomHeight = (work.bottom - work.top) - largestFrame.cy;
    if (roomWidth <= 0 || roomHeight <= 0) return false;
    // Never smaller than the layouts were drawn: a screen too small even for that gets
    // the window at its top left (the model keeps it there).
    const UINT fits = UINT(std::max(
        96, std::min(roomWidth * 96 / largestClient.Width, roomHeight * 96 / largestClient.Height)));
    const UINT natural = UINT(MulDiv(int(SystemDpi()), int(TextScalePercent()), 100));
    const UINT cap = fits < natural ? fits : 0;
    if (cap == fittingDpi) return false;
    fittingDpi = cap;
    return true;
}

UINT WindowDpi(HWND hwnd) {
    static const auto fn = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    const UINT dpi = fn && hwnd ? fn(hwnd) : 0;
    return dpi ? dpi : SystemDpi();
}

UINT DpiOf(const Control& control) {
    Form* form = control.OwnerForm();
    Peer* peer = form ? PeerOf(*form) : nullptr;
    return peer ? peer->dpi : ScreenLayoutDpi();
}

RECT AdjustedWindowRect(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto forDpi = User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT r{0, 0, clientWidth, clientHeight};
    if (forDpi) {
        forDpi(&r, style, FALSE, exStyle, dpi);
    } else {
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    }
    return r;
}

HFONT FontFor(const Font& font, UINT dpi) {
    FontKey key{font.Name, font.Height, font.Bold, int(font.CharSet), dpi};
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    LOGFONTW lf{};
    if (font.Name.empty()) {
        // No face given: the desktop's message font, at the size asked for.
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        lf = metrics.lfMessageFont;
    } else {
        // The layout's face, or the first fall-back that draws Latin and Japanese.
        const std::wstring face = DrawableFace(font.Name, CharsetCode(font.CharSet));
        lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    }
    // A negative height asks for the character height, as the layouts give it.
    lf.lfHeight = -Scale(font.Height > 0 ? font.Height : 12, dpi);
    lf.lfWidth = 0;
    lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = font.Name.empty() ? lf.lfCharSet : CharsetCode(font.CharSet);
    lf.lfQuality = DEFAULT_QUALITY;
    HFONT handle = CreateFontIndirectW(&lf);
    fonts.emplace(key, handle);
    return handle;
}

COLORREF ToColorRef(Color color) {
    if (color == ColorButtonFace) return GetSysColor(COLOR_BTNFACE);
    if (color == ColorWindow) return GetSysColor(COLOR_WINDOW);
    if (color == ColorWindowText) return GetSysColor(COLOR_WINDOWTEXT);
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

HBRUSH BrushFor(COLORREF color) {
    if (auto it = brushes.find(color); it != brushes.end()) return it->second;
    HBRUSH brush = CreateSolidBrush(color);
    brushes.emplace(color, brush);
    return brush;
}

COLORREF BackgroundOf(const Control& control) {
    const Peer* peer = PeerOf(control);
    if (peer && peer->windowBackground && control.ParentColor()) return GetSysColor(COLOR_WINDOW);
    return ToColorRef(control.GetColor());
}

COLORREF TextColorOf(const Control& control) { return ToColorRef(control.GetFont().TextColor); }

void ReleaseGdiObjects() {
    for (auto& [key, font] : fonts) DeleteObject(font);
    for (auto& [key, brush] : brushes) DeleteObject(brush);
    fonts.clear();
    brushes.clear();
}

std::wstring WindowText(std::string_view utf8) {
    std::wstring text = platform::Utf8ToUtf16(utf8);
    std::wstring out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

std::string ReadWindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return platform::Utf16ToUtf8(text);
}

}  // namespace ui::win32
