#include "frontend/gtk/GtkFrontEnd.h"

#include <gdk/gdkkeysyms.h>

#include <cmath>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "ui/Application.h"
#include "frontend/gtk/Internal.h"

// The artwork compiled in (glib-compile-resources).
extern "C" void varnox_art_register_resource(void);

namespace ui::gtk {

namespace {

// While a window is being drawn at the program's request, the user's input waits (as it
// would on a busy desktop) and is dispatched afterwards, in its order.
bool paintOnly = false;
std::vector<GdkEvent*> deferred;

bool IsUserInput(const GdkEvent* event) {
    switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_SCROLL:
    case GDK_DELETE: return true;
    default: return false;
    }
}

// Every event passes here first: input for a form that takes none just now is dropped.
void FilterEvent(GdkEvent* event, gpointer) {
    if (paintOnly && IsUserInput(event)) {
        deferred.push_back(gdk_event_copy(event));
        return;
    }
    if (DropHeldInput(event)) return;
    gtk_main_do_event(event);
}

bool BringToFrontByTitle(const char* titleUtf8) { return RequestFrontByTitle(titleUtf8); }

void OnAfterPaint(GdkFrameClock*, gpointer data) { --*static_cast<int*>(data); }

// Draws windows now, as the program may go on to block before it processes messages
// again: the main loop runs until each window's frame has been painted (or a short while
// has passed, as for a window the window manager has not shown yet), the user's input
// meanwhile kept for later.
void PaintNow(const std::vector<GtkWidget*>& windows) {
    constexpr gint64 LongestWaitUs = 150 * 1000;
    if (paintOnly) return;
    int waiting = 0;
    std::vector<std::pair<GdkFrameClock*, gulong>> handlers;
    for (GtkWidget* window : windows) {
        GdkFrameClock* clock = window && gtk_widget_get_mapped(window) ? gtk_widget_get_frame_clock(window) : nullptr;
        if (!clock) continue;
        handlers.emplace_back(clock, g_signal_connect(clock, "after-paint", G_CALLBACK(Guarded<OnAfterPaint>), &waiting));
        gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
        ++waiting;
    }
    if (handlers.empty()) return;
    paintOnly = true;
    const gint64 start = g_get_monotonic_time();
    while (waiting > 0 && g_get_monotonic_time() - start < LongestWaitUs)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    paintOnly = false;
    for (auto& [clock, handler] : handlers) g_signal_handler_disconnect(clock, handler);
    gdk_display_flush(gdk_display_get_default());
    std::vector<GdkEvent*> events;
    events.swap(deferred);
    for (GdkEvent* event : events) {
        gdk_event_put(event);
        gdk_event_free(event);
    }
}

void PaintNow(GtkWidget* window) { PaintNow(std::vector<GtkWidget*>{window}); }

}  // namespace

GtkFrontEnd::GtkFrontEnd(int* argc, char*** argv) {
    // X11 first (also through XWayland): the wizard places its windows itself.
    gdk_set_allowed_backends("x11,*");
    opened_ = gtk_init_check(argc, argv);
    if (!opened_) return;
    varnox_art_register_resource();
    GtkSettings* settings = gtk_settings_get_default();
    g_object_set(settings, "gtk-font-name", "IPAPGothic 9", "gtk-enable-animations", FALSE, nullptr);
    InstallStylesheet();
    InstallAccessibility();
    LoadMessageBoxStyle();
    if (GdkPixbuf* icon = LoadPicture("MAINICON")) {
        gtk_window_set_default_icon(icon);
        g_object_unref(icon);
    }
    gdk_event_handler_set(Guarded<FilterEvent>, nullptr, nullptr);
    InstallFrontRequests();
}

GtkFrontEnd::~GtkFrontEnd() {
    if (installed_ && &App().Front() == this) App().SetFrontEnd(nullptr);
    if (installed_) platform::SetBringToFrontHandler(nullptr);
}

void GtkFrontEnd::Install() {
    App().SetFrontEnd(this);
    platform::SetBringToFrontHandler(BringToFrontByTitle);
    installed_ = true;
}

void GtkFrontEnd::CreatePeer(Control& control) {
    Peer* peer = MakeWidget(control);
    if (!peer) return;
    // The signals first: what the properties set next makes the widgets emit is marked as
    // the program's own.
    ConnectInput(control, *peer);
    FinishWidget(control);
}

void GtkFrontEnd::DestroyPeer(Control& control) {
    if (App().MouseControl() == &control) App().SetMouseControl(nullptr);
    DestroyWidget(control);
}

void GtkFrontEnd::PropertyChanged(Control& control, Property property) { ApplyProperty(control, property); }

void GtkFrontEnd::ShowForm(Form& form, bool modal) {
    GtkWidget* window = WidgetOf(&form);
    if (!window) return;
    if (modal) {
        // A modal form stays above the window it was opened from.
        GtkWindow* owner = WindowOf(App().OwnerFormFor(nullptr));
        if (owner && GTK_WIDGET(owner) != window) gtk_window_set_transient_for(GTK_WINDOW(window), owner);
    } else if (GtkWindow* owner = WindowOf(form.Owner()); owner && GTK_WIDGET(owner) != window) {
        // Kept above its owner by the window manager (the busy window above its page).
        gtk_window_set_transient_for(GTK_WINDOW(window), owner);
    }
    ApplyProperty(form, Property::Bounds);
    ExposeShown(form, modal);
    {
        // GTK's own choice of a first focus is not the user's: the model gives the focus.
        Applying guard;
        gtk_widget_show(window);
        if (form.GetWindowState() == WindowState::Minimized) gtk_window_iconify(GTK_WINDOW(window));
        gtk_window_present_with_time(GTK_WINDOW(window), GDK_CURRENT_TIME);
    }
    ApplyCursorTo(window);
    PaintNow(window);
}

void GtkFrontEnd::HideForm(Form& form) {
    if (GtkWidget* window = WidgetOf(&form)) {
        Applying guard;
        gtk_widget_hide(window);
    }
}

void GtkFrontEnd::ModalStarted(Form& form) {
    if (GtkWindow* window = WindowOf(&form)) gtk_window_set_modal(window, TRUE);
}

void GtkFrontEnd::ModalEnded(Form& form) {
    if (GtkWindow* window = WindowOf(&form)) {
        gtk_window_set_modal(window, FALSE);
        gtk_window_set_transient_for(window, nullptr);
    }
    if (GtkWindow* front = WindowOf(App().OwnerFormFor(nullptr))) gtk_window_present_with_time(front, GDK_CURRENT_TIME);
}

void GtkFrontEnd::FocusChanged(Control* focused) {
    if (!focused) return;
    Form* form = focused->OwnerForm();
    Peer* peer = PeerOf(*focused);
    if (!form || !peer) return;
    UpdateDefaultButtons(*form, focused);
    // The user moved the focus (the native widget has it already).
    if (applying) return;
    GtkWidget* window = WidgetOf(form);
    if (!window || !gtk_widget_get_visible(window)) return;
    GtkWidget* target = peer->inner ? peer->inner : peer->widget;
    if (gtk_window_get_focus(GTK_WINDOW(window)) == target) return;
    Applying guard;
    gtk_widget_grab_focus(target);
}

void GtkFrontEnd::Repaint(Control& control, RepaintMode kind) {
    GtkWidget* widget = WidgetOf(&control);
    if (!widget) return;
    if (kind != RepaintMode::Update) gtk_widget_queue_draw(widget);
    if (kind == RepaintMode::Invalidate) return;
    PaintNow(gtk_widget_get_toplevel(widget));
}

ModalResult GtkFrontEnd::MessageBox(const MessageBoxRequest& request) {
    // The arrow over the box while the program is busy, the hourglass again after it.
    // A message of an operation under way: keys and clicks queued while the program was
    // blocked were not meant for it (an Enter typed ahead must not dismiss it).
    if (App().InputHeld()) MarkQueuedInputStale();
    const Cursor cursor = currentCursor;
    if (cursor == Cursor::Hourglass) ApplyCursor(Cursor::Arrow);
    const ModalResult result = RunMessageBox(request);
    if (cursor == Cursor::Hourglass) ApplyCursor(Cursor::Hourglass);
    return result;
}

void GtkFrontEnd::ProcessingMessages() {
    batch_ = 0;
    // What the program changed since is drawn now, as a busy desktop program's windows
    // are repainted whenever it processes its messages.
    if (!drawPending) return;
    drawPending = false;
    std::vector<GtkWidget*> windows;
    for (Form* form : App().Forms())
        if (GtkWidget* window = WidgetOf(form); window && form->Visible()) windows.push_back(window);
    PaintNow(windows);
}

bool GtkFrontEnd::ProcessOne() {
    // A batch that never ends (something always ready) still gives way after a while.
    constexpr int LongestBatch = 1000;
    if (batch_ >= LongestBatch || !gtk_events_pending()) {
        batch_ = 0;
        TrackMouse();  // falling idle: the hint follows the mouse
        return false;
    }
    ++batch_;
    gtk_main_iteration_do(FALSE);
    return true;
}

void GtkFrontEnd::InputHoldEnded() { MarkQueuedInputStale(); }

void GtkFrontEnd::WaitForInput() {
    batch_ = 0;
    gtk_main_iteration_do(TRUE);
}

Size GtkFrontEnd::ScreenSize() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return {1024, 768};
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    // The model places its windows in the layouts' units, which the desktop's text size
    // grows: a form centred on a screen of this size is centred once it has grown.
    return {Unscaled(area.width), Unscaled(area.height)};
}

Rect GtkFrontEnd::WorkArea() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return FrontEnd::WorkArea();
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // Rounded inwards, so that a window placed inside it in layout units is inside it.
    const double scale = TextScale();
    const int left = int(std::ceil(area.x / scale)), top = int(std::ceil(area.y / scale));
    const int right = int(std::floor((area.x + area.width) / scale));
    const int bottom = int(std::floor((area.y + area.height) / scale));
    return {left, top, right - left, bottom - top};
}

void GtkFrontEnd::SetCursor(Cursor cursor) { ApplyCursor(cursor); }

FrameExtents GtkFrontEnd::Frame(const Form&) {
    // The window manager's frame lies outside the window GTK places: the model's outer
    // size is the client size, and a form's left and top are those of its frame.
    return {};
}

}  // namespace ui::gtk
