#include "frontend/gtk/GtkFrontEnd.h"

#include <gdk/gdkkeysyms.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "ui/Application.h"
#include "frontend/gtk/Internal.h"

// The artwork compiled in (glib-compile-resources).
extern "C" void varnox_art_register_resource(void);

namespace ui::gtk {

namespace {

// The look of the native controls, as on the desktop the layouts were drawn for: flat
// white push buttons with a thin grey edge (blue on the default one), fields and lists
// with a thin grey edge, square options and check boxes in black and white, a blue
// progress bar. Fonts and the colours a layout gives are each control's own style.
constexpr const char* BaseStyle = R"css(
* { text-shadow: none; -gtk-icon-shadow: none; }
window, dialog, .vx-box { background-color: #f0f0f0; }
button {
  min-height: 0; min-width: 0; padding: 0 2px; margin: 0;
  border: 1px solid #adadad; border-radius: 3px;
  background-image: none; background-color: #ffffff; box-shadow: none;
  outline-color: #000000; outline-style: dotted; outline-width: 1px; outline-offset: -4px;
}
button:hover { background-color: #e5f1fb; border-color: #0078d7; }
button:active { background-color: #cce4f7; border-color: #005499; }
button:disabled { background-color: #f4f4f4; border-color: #c8c8c8; }
button.default { border-color: #0078d7; box-shadow: inset 0 0 0 1px #0078d7; }
button:disabled label { color: #a0a0a0; }
radiobutton, checkbutton {
  min-height: 0; min-width: 0; padding: 0; margin: 0; background: none; border: none;
  outline-style: dotted; outline-width: 1px; outline-offset: 0; outline-color: #000000;
}
radiobutton radio, checkbutton check {
  min-width: 11px; min-height: 11px; margin: 0 5px 0 0; padding: 0;
  border: 1px solid #333333; background-image: none; background-color: #ffffff; box-shadow: none;
  color: #000000;
}
radiobutton radio { border-radius: 50%; }
checkbutton check { border-radius: 0; }
radiobutton:hover radio, checkbutton:hover check { border-color: #0078d7; }
radiobutton radio:disabled, checkbutton check:disabled { border-color: #bcbcbc; background-color: #f0f0f0; color: #a0a0a0; }
entry {
  min-height: 0; min-width: 0; padding: 0 3px; margin: 0;
  border: 1px solid #a0a0a0; border-radius: 0;
  background-image: none; background-color: #ffffff; box-shadow: none;
  caret-color: #000000;
}
entry:focus { border-color: #0078d7; box-shadow: none; }
entry:disabled { background-color: #f0f0f0; border-color: #cccccc; }
entry selection, textview text selection, treeview.view:selected {
  background-color: #0078d7; color: #ffffff;
}
scrolledwindow.frame { border: 1px solid #a0a0a0; border-radius: 0; }
scrolledwindow, textview, textview text, treeview.view { background-color: #ffffff; color: #000000; }
treeview, treeview.view { -GtkTreeView-vertical-separator: 0; -GtkTreeView-horizontal-separator: 0; padding: 0; }
scrollbar { background-color: #f0f0f0; border: none; }
scrollbar slider { min-width: 10px; min-height: 10px; border-radius: 0; background-color: #cdcdcd; border: 2px solid #f0f0f0; }
combobox button, combobox button.combo {
  min-height: 0; min-width: 0; padding: 0 0 0 3px; margin: 0;
  border: 1px solid #a0a0a0; border-radius: 0;
  background-image: none; background-color: #ffffff; box-shadow: none;
}
combobox button:focus cellview { background-color: #0078d7; color: #ffffff; }
combobox arrow { min-width: 16px; min-height: 16px; }
combobox box { min-height: 0; }
menu, .menu { background-color: #ffffff; border: 1px solid #646464; padding: 0; }
menuitem { min-height: 0; padding: 1px 3px; }
menuitem:hover { background-color: #0078d7; color: #ffffff; }
progressbar { min-height: 0; min-width: 0; padding: 0; }
progressbar trough {
  min-height: 0; min-width: 0; border: 1px solid #a0a0a0; border-radius: 0;
  background-image: none; background-color: #ffffff; padding: 1px;
}
progressbar progress {
  min-height: 0; min-width: 0; border: none; border-radius: 0;
  background-image: none; background-color: #3096fa;
}
progressbar trough, progressbar progress { min-height: 13px; }
)css";

// ---- Message boxes --------------------------------------------------------------------------

struct BoxButton {
    const char* label;  // '_' before the accelerator
    ModalResult result;
};

std::vector<BoxButton> ButtonsOf(MsgButtons buttons) {
    const BoxButton ok{"OK", ModalResult::Ok}, cancel{"キャンセル", ModalResult::Cancel};
    const BoxButton yes{"はい(_Y)", ModalResult::Yes}, no{"いいえ(_N)", ModalResult::No};
    switch (buttons) {
    case MsgButtons::OkCancel: return {ok, cancel};
    case MsgButtons::YesNo: return {yes, no};
    case MsgButtons::YesNoCancel: return {yes, no, cancel};
    case MsgButtons::RetryCancel: return {{"再試行(_R)", ModalResult::Retry}, cancel};
    case MsgButtons::AbortRetryIgnore:
        return {{"中止(_A)", ModalResult::Abort}, {"再試行(_R)", ModalResult::Retry}, {"無視(_I)", ModalResult::Ignore}};
    default: return {ok};
    }
}

// What Escape and the close box give: the cancel button, or OK when it is alone; a box
// without either takes neither.
ModalResult EscapeResultOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return ModalResult::Ok;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel: return ModalResult::Cancel;
    default: return ModalResult::None;
    }
}

struct BoxState {
    ModalResult result = ModalResult::None;
    ModalResult escape = ModalResult::None;
    std::vector<std::pair<guint, ModalResult>> keys;  // accelerators, with or without Alt
};

void OnBoxButton(GtkButton* button, gpointer data) {
    auto* state = static_cast<BoxState*>(data);
    state->result = ModalResult(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "vx-result")));
}

gboolean OnBoxDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* state = static_cast<BoxState*>(data);
    if (state->escape != ModalResult::None) state->result = state->escape;
    return TRUE;
}

gboolean OnBoxKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
    auto* state = static_cast<BoxState*>(data);
    const guint key = gdk_keyval_to_upper(event->keyval);
    if (key == GDK_KEY_Escape) {
        if (state->escape != ModalResult::None) state->result = state->escape;
        return TRUE;
    }
    if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_space) {
        // The focused button.
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        if (focus && GTK_IS_BUTTON(focus)) OnBoxButton(GTK_BUTTON(focus), state);
        return TRUE;
    }
    for (auto& [accelerator, result] : state->keys)
        if (key == accelerator) {
            state->result = result;
            return TRUE;
        }
    return FALSE;
}

void OnFocusIn(GtkWidget* button, GdkEvent*, gpointer) {
    // The focused button is the default one.
    GtkWidget* box = gtk_widget_get_parent(button);
    gtk_container_forall(GTK_CONTAINER(box), [](GtkWidget* b, gpointer) {
        gtk_style_context_remove_class(gtk_widget_get_style_context(b), "default");
    }, nullptr);
    gtk_style_context_add_class(gtk_widget_get_style_context(button), "default");
}

// The window a message box or a modal form belongs to: the one given, else the form the
// user works with.
GtkWindow* OwnerWindow(Form* owner) {
    if (owner && owner->Visible()) return WindowOf(owner);
    Form* active = App().ActiveForm();
    if (active && active->Visible()) return WindowOf(active);
    return nullptr;
}

GtkCssProvider* boxTextStyle = nullptr;

ModalResult RunMessageBox(const MessageBoxRequest& request) {
    BoxState state;
    state.escape = EscapeResultOf(request.Buttons);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), request.Caption.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_deletable(GTK_WINDOW(window), state.escape != ModalResult::None);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWindow* owner = OwnerWindow(request.Owner);
    if (owner) {
        gtk_window_set_transient_for(GTK_WINDOW(window), owner);
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), FALSE);
    }

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_margin_start(row, 24);
    gtk_widget_set_margin_end(row, 24);
    gtk_widget_set_margin_top(row, 22);
    gtk_widget_set_margin_bottom(row, 18);
    if (request.Icon != MsgIcon::None) {
        GtkWidget* icon = MessageIcon(request.Icon);
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        gtk_widget_set_margin_end(icon, 14);
        gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    }
    GtkWidget* text = gtk_label_new(request.Text.c_str());
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 80);
    gtk_widget_set_valign(text, request.Icon != MsgIcon::None ? GTK_ALIGN_CENTER : GTK_ALIGN_START);
    gtk_widget_set_size_request(text, -1, 32);
    gtk_style_context_add_provider(gtk_widget_get_style_context(text), GTK_STYLE_PROVIDER(boxTextStyle),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), row, TRUE, TRUE, 0);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(buttons, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_bottom(buttons, 10);
    GtkWidget* first = nullptr;
    for (const BoxButton& b : ButtonsOf(request.Buttons)) {
        GtkWidget* button = gtk_button_new_with_mnemonic(b.label);
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
        // The accelerator always underlined, as the desktop shows it.
        const std::string caption = b.label;
        const std::size_t mark = caption.find('_');
        if (mark != std::string::npos) {
            const std::string shown = caption.substr(0, mark) + "<u>" + caption.substr(mark + 1, 1) + "</u>" +
                                      caption.substr(mark + 2);
            gtk_label_set_markup(GTK_LABEL(label), shown.c_str());
            state.keys.emplace_back(gdk_unicode_to_keyval(gunichar(caption[mark + 1])), b.result);
        }
        gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(boxTextStyle),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        gtk_widget_set_size_request(button, Scaled(75), Scaled(23));
        g_object_set_data(G_OBJECT(button), "vx-result", GINT_TO_POINTER(int(b.result)));
        g_signal_connect(button, "clicked", G_CALLBACK(OnBoxButton), &state);
        g_signal_connect(button, "focus-in-event", G_CALLBACK(OnFocusIn), nullptr);
        gtk_box_pack_start(GTK_BOX(buttons), button, FALSE, FALSE, 0);
        if (!first) first = button;
    }
    gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnBoxDelete), &state);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnBoxKey), &state);
    ExposeMessageBox(window, request.Text);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(first);
    gtk_window_present_with_time(GTK_WINDOW(window), GDK_CURRENT_TIME);

    while (state.result == ModalResult::None) gtk_main_iteration_do(TRUE);
    gtk_widget_destroy(window);
    // The window it belonged to takes the keyboard again.
    if (owner && gtk_widget_get_visible(GTK_WIDGET(owner))) gtk_window_present_with_time(owner, GDK_CURRENT_TIME);
    return state.result;
}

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
        handlers.emplace_back(clock, g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), &waiting));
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
    GtkCssProvider* base = gtk_css_provider_new();
    gtk_css_provider_load_from_data(base, BaseStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(base),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(base);
    InstallAccessibility();
    boxTextStyle = gtk_css_provider_new();
    const std::string boxText =
        "* { font-family: \"IPAPGothic\"; font-size: " + std::to_string(Scaled(12)) + "px; color: #000000; }";
    gtk_css_provider_load_from_data(boxTextStyle, boxText.c_str(), -1, nullptr);
    if (GdkPixbuf* icon = LoadPicture("MAINICON")) {
        gtk_window_set_default_icon(icon);
        g_object_unref(icon);
    }
    gdk_event_handler_set(FilterEvent, nullptr, nullptr);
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

void GtkFrontEnd::CreatePeer(Control& control) { CreateWidget(control); }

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
        GtkWindow* owner = OwnerWindow(nullptr);
        if (owner && GTK_WIDGET(owner) != window) gtk_window_set_transient_for(GTK_WINDOW(window), owner);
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
    if (GtkWindow* front = OwnerWindow(nullptr)) gtk_window_present_with_time(front, GDK_CURRENT_TIME);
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
    return {area.width, area.height};
}

void GtkFrontEnd::SetCursor(Cursor cursor) { ApplyCursor(cursor); }

FrameExtents GtkFrontEnd::Frame(const Form&) {
    // The window manager's frame lies outside the window GTK places: the model's outer
    // size is the client size, and a form's left and top are those of its frame.
    return {};
}

}  // namespace ui::gtk
