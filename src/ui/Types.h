// Small value types shared by the form model, the layouts and the front-ends.
// All texts in the form model are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

struct Rect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Contains(int x, int y) const { return x >= Left && y >= Top && x < Left + Width && y < Top + Height; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    int Width = 0;
    int Height = 0;
    bool operator==(const Size&) const = default;
};

// Colours: 0x00RRGGBB, or one of the system colours below (high byte 0xFF), which each
// front-end resolves to the desktop's own colour.
using Color = std::uint32_t;
constexpr Color Rgb(int r, int g, int b) {
    return (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
}
constexpr Color ColorBlack = Rgb(0, 0, 0);
constexpr Color ColorWhite = Rgb(255, 255, 255);
constexpr Color ColorButtonFace = 0xFF000001;   // face of push buttons, dialog background
constexpr Color ColorWindow = 0xFF000002;       // background of edits and lists
constexpr Color ColorWindowText = 0xFF000003;   // default text colour
constexpr bool IsSystemColor(Color c) { return (c >> 24) == 0xFF; }

enum class Charset { Default, ShiftJis, Ansi };

struct Font {
    std::string Name;          // e.g. "ＭＳ Ｐゴシック"
    int Height = 12;           // character height in pixels
    bool Bold = false;
    Charset CharSet = Charset::Default;
    Color TextColor = ColorWindowText;
    bool operator==(const Font&) const = default;
};

enum class Kind {
    Form, Panel, Bevel, Label, Button, Edit, RadioButton, CheckBox,
    ComboBox, ListBox, Memo, ProgressBar, GroupBox, Image,
};
// The name used in layout files ("Panel", "RadioButton", ...). Behaviour per kind lives
// in the control classes and in visitors (ControlVisitor.h), not in switches on this.
const char* KindName(Kind kind);

// What changed, for FrontEnd::PropertyChanged. The front-end reads the new value from
// the model.
enum class Property {
    Bounds, Caption, Hint, Enabled, Visible, FontStyle, BackColor, Checked, Items, ItemIndex,
    Progress, Picture, Appearance,  // Appearance: border, bevel, word wrap, password mask...
    ReadOnly, MaxLength, WindowState,
    Selection,  // the selected part of an edit's text, as set by the program or the focus
};

// How a control came to have the keyboard focus: the program (SetFocus, a form being
// shown), the keyboard (Tab, Shift+Tab, an accelerator, arrows in a group of options) or
// the mouse. An edit selects its whole text on entry, except by the mouse.
enum class FocusCause { Program, Keyboard, Mouse };

enum class ModalResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

enum class Cursor { Arrow, Hourglass };

enum class BorderStyle { None, Single, Dialog, Sizeable };
// Title-bar buttons, a set of bits.
enum BorderIcon : unsigned { IconSystemMenu = 1, IconMinimize = 2, IconMaximize = 4 };
enum class FormPosition { Designed, ScreenCenter };
enum class WindowState { Normal, Minimized };
enum class CloseAction { None, Hide, Free, Minimize };

enum class BevelCut { None, Lowered, Raised };
enum class BevelShape { Box, Frame };
enum class ImeMode { DontCare, Closed, Disabled };
enum class TextLayout { Top, Center, Bottom };
enum class ScrollBars { None, Horizontal, Vertical, Both };
enum class ComboStyle { DropDown, DropDownList };

// An explicit repaint request: draw now, draw what is pending now, or draw at the next
// chance.
enum class RepaintMode { Repaint, Update, Invalidate };

// Non-client sizes of a window: what its border and title bar add to the client area.
struct FrameExtents {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// ---- Text helpers -----------------------------------------------------------------
// The long part of a hint: the text after the first '|', or the whole text.
std::string LongHint(std::string_view hint);
// The short part: the text before the first '|', or the whole text.
std::string ShortHint(std::string_view hint);
// A caption as drawn when ampersands mark accelerators: "&&" shows one '&', a single '&'
// is dropped (the character after it is underlined).
std::string StripAccelerators(std::string_view caption);
// The accelerator key of a caption (upper-case ASCII), or 0 when it has none.
char AcceleratorOf(std::string_view caption);
// Number of characters (UTF-8 code points) in a text.
std::size_t CharCount(std::string_view utf8);
// The first n characters of a text (all of it when it has fewer).
std::string_view FirstChars(std::string_view utf8, std::size_t n);

}  // namespace ui
