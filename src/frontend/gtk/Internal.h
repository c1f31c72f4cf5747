// What the parts of the GTK front-end share: the peer record of each widget, the
// drawing of the kinds GTK has no widget for, the styles, and the input side.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "ui/Boundary.h"
#include "ui/Control.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/FrontEnd.h"

namespace ui::gtk {

// One per control; Control::NativePeer() points at it and each of its widgets carries it
// as object data, so each side finds the other.
struct Peer {
    Control* control = nullptr;
    // The widget placed in the parent's container (a form: its GtkWindow).
    GtkWidget* widget = nullptr;
    // Where the children go: forms, panels and group boxes.
    GtkWidget* fixed = nullptr;
    // The native control inside a wrapper (the text view of a memo, the tree view of a
    // list, the label of a button), else the widget itself.
    GtkWidget* inner = nullptr;
    // The style of the widget and of the widgets inside it (font, colours, borders).
    GtkCssProvider* css = nullptr;
    // Images: the picture as loaded.
    GdkPixbuf* picture = nullptr;
    // Parents of radio buttons: the hidden member of their native group that is active
    // while none of the parent's options is checked.
    GtkWidget* radioNone = nullptr;
    // Lists: the rows.
    GtkListStore* rows = nullptr;
};

// ---- Peers (Peers.cpp) ------------------------------------------------------------------
// The widgets side and the input side share these; neither calls the other for them.
Peer* PeerOf(const Control& control);
// The peer of a widget or of the nearest widget around it that has one.
Peer* PeerOf(GtkWidget* widget);
void TagPeer(GtkWidget* widget, Peer& peer);
void UntagPeer(GtkWidget* widget);
inline GtkWidget* WidgetOf(const Control* control) {
    Peer* peer = control ? PeerOf(*control) : nullptr;
    return peer ? peer->widget : nullptr;
}
inline GtkWindow* WindowOf(const Form* form) {
    GtkWidget* w = WidgetOf(form);
    return w ? GTK_WINDOW(w) : nullptr;
}
// Our form whose window holds this GDK window, or nullptr.
Form* FormOfGdkWindow(GdkWindow* window);

// The model is setting a native widget itself: signals that follow are not the user's.
extern int applying;
// The model is hearing of a change the native widget made itself (typed text, a focus
// taken by a click): what follows from it in the model is not put back onto the widget.
extern bool nativeChange;
// The model changed something shown since the windows were last drawn.
extern bool drawPending;
struct Applying {
    Applying() { ++applying; }
    ~Applying() { --applying; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;
};

// ---- Widgets (Widgets.cpp) --------------------------------------------------------------
// Which widget each kind gets, and how it shows each property: two visitors there.
// A new control's widget, made and styled but not yet showing the model's properties;
// nullptr when the kind has none.
Peer* MakeWidget(Control& control);
// The model's properties put onto a widget just made (once its input is connected).
void FinishWidget(Control& control);
void DestroyWidget(Control& control);
void ApplyAll(Control& control);
void ApplyProperty(Control& control, Property property);
// The look of every kind as CSS, refreshed after a change of font, colour or state.
void ApplyStyle(Control& control);
// Keeps the push-button look of the default button in step with the focus, as a dialog
// does: while a button has the focus it is the one Enter presses.
void UpdateDefaultButtons(Form& form, Control* focused);

// ---- Drawing (Drawing.cpp) --------------------------------------------------------------
// Fonts as the layouts name them: the two Japanese system fonts are taken by the IPA
// fonts of the same design (proportional and fixed pitch).
std::string FontFamily(const Font& font);
PangoFontDescription* FontDescription(const Font& font);
// Colours: the system colours as the desktop the layouts were drawn for shows them.
struct Rgb8 {
    int r, g, b;
};
Rgb8 ColorOf(Color color);
std::string CssColor(Color color);
void SetSource(cairo_t* cr, Color color);
// What a caption shows: markup with the accelerator underlined, or the text as it stands.
std::string CaptionMarkup(std::string_view caption, bool accelerators);
// The drawing of our own kinds: containers' backgrounds and bevels, bevels, labels,
// pictures, group boxes. Connected to each widget's "draw" signal.
gboolean DrawControl(GtkWidget* widget, cairo_t* cr, gpointer peer);
// Loads the picture of an image control from the compiled-in artwork.
GdkPixbuf* LoadPicture(std::string_view name);
// The icon of a message box, drawn at 32 x 32.
GtkWidget* MessageIcon(MsgIcon icon);

// ---- Message boxes (MessageBox.cpp) ------------------------------------------------------
// The boxes' text style; loaded once the display is open.
void LoadMessageBoxStyle();
// Shows a box modally over its owner and returns the button chosen.
ModalResult RunMessageBox(const MessageBoxRequest& request);

// ---- Stylesheet (Stylesheet.cpp) ----------------------------------------------------------
// The look of the native controls, as on the desktop the layouts were drawn for, for the
// whole screen. Fonts and the colours a layout gives are each control's own style.
void InstallStylesheet();

// ---- Accessibility (Accessibility.cpp) -----------------------------------------------------
// What a screen reader gets: roles, names and relations of each control's widget, and a
// focus that stays visible. Installed with the front-end; told of each widget made, each
// property put onto one, each form shown and each message box.
void InstallAccessibility();
void ExposeCreated(Control& control);
void ExposeProperty(Control& control, Property property);
void ExposeShown(Form& form, bool modal);
void ExposeMessageBox(GtkWidget* window, const std::string& text);
// The desktop's text size (its text scaling factor, GDK_DPI_SCALE, and Xft.dpi): every
// window grows by it, places and sizes as well as fonts, as a program on Windows does
// with the DPI. Exactly 1 at 96 dpi, where nothing changes.
double TextScale();
// Lowers the text scale to at most this (never below 1); true when it changed.
bool LimitTextScale(double most);
int Scaled(int pixels);
int Unscaled(int pixels);

// ---- Input (Input.cpp) --------------------------------------------------------------------
// The native signals of each kind, turned into the model's user input.
void ConnectInput(Control& control, Peer& peer);
// The keys of a dialog for one of our forms: Tab, Enter, Escape, arrows in a group of
// options, Space, Alt+letter, Alt+F4. Connected to each form window's key presses.
gboolean FormKeyPress(GtkWidget* window, GdkEventKey* event, gpointer peer);
// Tells the model which control is under the mouse.
void TrackMouse();
// Keys and buttons meant for a form whose input is held (or behind a modal one): dropped
// before GTK sees them.
bool DropHeldInput(GdkEvent* event);
// From now on, keys and clicks stamped before this moment (by the display's clock) are
// dropped: the user's input queued while the program was blocked in a call.
void MarkQueuedInputStale();
// The display's present time, read through a shown window of ours (a round trip); false
// without one (or on a display that is not X11).
bool DisplayTimeNow(guint32& now);
// The busy cursor on every window of ours, or the usual ones back.
void ApplyCursor(Cursor cursor);
void ApplyCursorTo(GtkWidget* window);
extern Cursor currentCursor;
// A second copy asked the running one to come to the front: the form the user works
// with is presented.
void BringFrontFormForward();
// The X11 side of bringing a running copy forward (nothing elsewhere).
void InstallFrontRequests();
bool RequestFrontByTitle(const char* titleUtf8);

}  // namespace ui::gtk
