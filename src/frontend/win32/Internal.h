// What the parts of the Win32 front-end share: the peer record of each native window,
// the GDI objects kept for the life of the process, DPI arithmetic and text conversion.
#pragma once

#include <windows.h>
// The model has a MessageBox of its own; the API is called by its W name.
#undef MessageBox

#include <string>
#include <string_view>
#include <vector>

#include "ui/Boundary.h"
#include "ui/Control.h"
#include "ui/Form.h"

namespace ui {
class Label;
}

namespace ui::win32 {

// One per native window; Control::NativePeer() points at it and the window carries it
// as a property, so each side finds the other.
struct Peer {
    Control* control = nullptr;
    HWND hwnd = nullptr;
    UINT dpi = 96;                      // forms: the DPI the form is laid out for (LayoutDpi)
    HBITMAP bitmap = nullptr;           // images: the picture, as a bitmap...
    HICON icon = nullptr;               // ... or as an icon
    SIZE pictureSize{};                 // its pixels
    int pictureDensity = 1;             // 2: the bitmap drawn at twice the layout's size
    HWND groupFrame = nullptr;          // group boxes: the native frame inside the container
    bool windowBackground = false;      // edits and lists: the window colour unless given one
    bool comboChoiceInDrop = false;     // combo boxes: a choice fired while dropped down
    bool comboOkSeen = false;
    std::vector<HWND> disabledForModal; // forms shown modally: the windows they disabled
};

// ---- Peers and shared state (Peers.cpp) ------------------------------------------------
// The window side and the message side both use these; neither calls the other for them.
Peer* PeerOf(const Control& control);
Peer* PeerOf(HWND hwnd);
inline HWND HwndOf(const Control* control) {
    Peer* peer = control ? PeerOf(*control) : nullptr;
    return peer ? peer->hwnd : nullptr;
}
void AttachPeer(HWND hwnd, Peer& peer);
void DetachPeer(HWND hwnd);
// Our form that owns a window (the window itself or its top-level ancestor), or nullptr.
Form* FormOfWindow(HWND hwnd);
// Where the picture resources ("BG00", "PAGEICON", ...) are looked for.
void SetResourceModule(HINSTANCE module);
HINSTANCE ResourceModule();
// The program is setting the native focus itself: the model already knows.
extern bool settingFocus;
// The model is hearing of a change a native control made itself (typed text, a focus
// taken by a click): what follows from it in the model is not put back onto the window.
extern bool nativeChange;
extern Cursor currentCursor;
// WM_SETCURSOR over one of our windows: the hourglass while the program is busy; true
// when it was set.
bool SetCursorShape(HWND hwnd, LPARAM lParam);
// The subclass of the system's controls: the model hears of the focus a click gives.
LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR data);

// Our own window classes (Messages.cpp registers them with their procedures).
inline constexpr wchar_t FormClass[] = L"VxForm";
inline constexpr wchar_t PanelClass[] = L"VxPanel";
inline constexpr wchar_t BevelClass[] = L"VxBevel";
inline constexpr wchar_t ImageClass[] = L"VxImage";

// ---- Windows and properties (Windows.cpp) -----------------------------------------------
// What differs per control kind is in two visitors there: which native window a kind
// gets, and how it shows each property. Input from the native controls is sorted per
// kind in Messages.cpp.
HWND CreateNativeWindow(Control& control);
void DestroyNativeWindow(Peer& peer);
// Puts every property of the model onto the native window.
void ApplyAll(Control& control);
void ApplyProperty(Control& control, Property property);
// Form styles as the model's border style and title-bar buttons ask.
DWORD FormStyle(const Form& form);
DWORD FormExStyle(const Form& form);
// A form's children laid out afresh (after a DPI change).
void RelayoutChildren(Control& control);
// Keeps the push-button look of the default button in step with the focus, as a dialog
// does: the focused button is the default while it has the focus.
void UpdateDefaultButtons(Form& form, Control* focused);
// Puts the model's tab stops and groups onto the windows below root (WS_TABSTOP,
// WS_GROUP): the tab order depends on places and checks set after the windows are made.
void ApplyTabStyles(Control& root);

// The window order below root as screen readers read it: the layout's, first on top,
// except where children overlap (the later one on top, as the model draws them); each
// label right above the input it names (ExposeNames).
void StackForReading(Control& root);

// ---- Screen readers and the keyboard's cues (Accessibility.cpp) ---------------------------
// Each input below root named as a screen reader reads it: its label stacked right above
// it in the window order, or the name carried by the input itself where no label is
// beside it. Again whenever the windows are restacked.
void ExposeNames(Control& root);
// A form read as a dialog: its window's object has the dialog's role and its explaining
// texts as description (once, when its window is made).
void ExposeDialog(Form& form);
// A form appearing and going, told as a dialog's start and end.
void AnnounceShown(Form& form);
void AnnounceHidden(Form& form);
// A label's new text: where it explains its window the window's description changed; the
// busy window's status line is spoken (a change of name of a polite live region).
void AnnounceText(Label& label);
// The focus rectangle and the accelerators' underlines shown from the start, not only
// after the first key.
void ShowFocusCues(HWND form);
// A read-only text box shows its focus by a frame around it, in the highlight colour, as
// wide as this (model pixels): its parent paints it, the box tells it when to.
inline constexpr int FocusFrameWidth = 2;
void WatchFocusFrame(HWND box);
void PaintFocusFrames(HDC dc, HWND hwnd, const Control& container);

// ---- Messages (Messages.cpp) ------------------------------------------------------------
// Our window classes with their procedures, the resources' module recorded.
void RegisterWindowClasses(HINSTANCE module);
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK BevelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ImageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The dialog keys of a message for one of our forms (Tab, Enter, Escape, arrows in a
// group of options, Alt+letter, Alt+F4). True when the key was used up.
bool HandleDialogKey(const MSG& msg);
// Tells the model which control is under the mouse.
void TrackMouse();

// ---- GDI and DPI (Gdi.cpp) --------------------------------------------------------------
// Two scales: the screen's DPI (window frames, what the system draws) and the layout DPI
// the pages are drawn at, which is the screen's grown by Windows' text size setting. Every
// length of a layout goes through Scale with the layout DPI, so the whole page grows.
UINT SystemDpi();
// Windows' "make text bigger" (TextScaleFactor, percent, 100 to 225), read once; 100
// where the system has no such setting.
UINT TextScalePercent();
// Never above the DPI at which the largest form seen so far still fits the work area
// (FitLayoutDpi): a page grown by a large text size on a small screen is drawn smaller
// rather than cut off.
UINT LayoutDpi(UINT screenDpi);
// Limits the layout DPI of every form, if need be, so that the largest framed form so far
// (this one counted) fits the work area as it is now; true when the limit changed (the
// forms made so far are then laid out again).
bool FitLayoutDpi(const Form& form);
// The work area of the screen, in screen pixels.
RECT WorkAreaPixels();
// The layout DPI of screen coordinates (window places, the screen's size).
inline UINT ScreenLayoutDpi() { return LayoutDpi(SystemDpi()); }
UINT DpiOf(const Control& control);  // its form's layout DPI
inline int Scale(int value, UINT dpi) { return MulDiv(value, int(dpi), 96); }
inline int Unscale(int value, UINT dpi) { return MulDiv(value, 96, int(dpi)); }
// Where a layout pixel takes one and a half screen pixels or more, the pictures drawn at
// twice the size ("NAME@2x") are shown, so that they stay sharp.
inline bool DoubleSizePictures(UINT dpi) { return dpi * 2 >= 96 * 3; }
// The outer rectangle of a client area of this size, for this style at this screen DPI.
RECT AdjustedWindowRect(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);
UINT WindowDpi(HWND hwnd);  // the screen DPI of the window's monitor
HFONT FontFor(const Font& font, UINT dpi);
// The face to draw a layout's face name with in this character set (Faces.cpp): itself
// where it is installed and has glyphs for Latin letters and Japanese, else the first
// installed fall-back that has both.
std::wstring DrawableFace(const std::string& layoutFace, BYTE charset);
COLORREF ToColorRef(Color color);
HBRUSH BrushFor(COLORREF color);
// The colour a control's background is painted with: its own or its parent's; edits and
// lists keep the window colour unless given one of their own.
COLORREF BackgroundOf(const Control& control);
COLORREF TextColorOf(const Control& control);
void ReleaseGdiObjects();

// ---- Text -------------------------------------------------------------------------------
// UTF-16 for a window text; single line feeds become CR LF, as edits need them.
std::wstring WindowText(std::string_view utf8);
std::string ReadWindowText(HWND hwnd);  // UTF-8, as typed

}  // namespace ui::win32
