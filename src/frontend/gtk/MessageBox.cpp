// The message boxes: drawn by the wizard itself (icon, text, centred buttons with the
// captions of the desktop the pages were made for), run modally in a loop of their own.
#include <gdk/gdkkeysyms.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/Application.h"
#include "frontend/gtk/Internal.h"

namespace ui::gtk {

namespace {

// Shows a modal message box and returns the button chosen. RunMessageBox builds the window from
// the request, connects its handlers to one BoxState, and turns the GTK main loop until the result
// in that state is no longer None. A button click, a key press or the close box ends the loop
// simply by writing that result; no handler destroys the window itself. LoadMessageBoxStyle must
// have run before the first box, since the text and the button labels take their style from the
// provider it creates.
struct BoxButton {
    const char* label;  // '_' before the accelerator
    ModalResult result;
};

// The order here is the order on screen from left to right, and RunMessageBox gives the first
// entry the initial focus. Each result must differ from None, which the loop reads as not yet
// answered.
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
    // Yes/No and Abort/Retry/Ignore end here: None makes Escape and the close box do nothing, so
    // the user has to pick a button.
    default: return ModalResult::None;
    }
}

// Lives on the stack of RunMessageBox, and the signal handlers hold its address, so the window
// must be gone before it is. A result of None keeps the box open.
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
    // TRUE keeps GTK from destroying the window on its own; RunMessageBox does that once its loop
    // has ended.
    return TRUE;
}

gboolean OnBoxKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
    auto* state = static_cast<BoxState*>(data);
    // The accelerators are stored as the capitals in the labels, so y and Y both match the key
    // kept for "はい(_Y)". The modifiers are not looked at.
    const guint key = gdk_keyval_to_upper(event->keyval);
    if (key == GDK_KEY_Escape) {
        if (state->escape != ModalResult::None) state->result = state->escape;
        return TRUE;
    }
    if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_space) {
        // The focused button.
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        // Takes the button's result directly, without a "clicked" signal. The key counts as
        // handled even when no button has the focus.
        if (focus && GTK_IS_BUTTON(focus)) OnBoxButton(GTK_BUTTON(focus), state);
        return TRUE;
    }
    for (auto& [accelerator, result] : state->keys)
        if (key == accelerator) {
            state->result = result;
            return TRUE;
        }
    // Other keys, such as Tab and the arrows, go on to GTK, which moves the focus between the
    // buttons.
    return FALSE;
}

void UnmarkDefault(GtkWidget* button, gpointer) {
    gtk_style_context_remove_class(gtk_widget_get_style_context(button), "default");
}

void OnFocusIn(GtkWidget* button, GdkEvent*, gpointer) {
    // The focused button is the default one.
    GtkWidget* box = gtk_widget_get_parent(button);
    // The mark is first taken off all the buttons in the row, so that only one carries it at a
    // time.
    gtk_container_forall(GTK_CONTAINER(box), Guarded<UnmarkDefault>, nullptr);
    gtk_style_context_add_class(gtk_widget_get_style_context(button), "default");
}

GtkCssProvider* boxTextStyle = nullptr;

}  // namespace

void LoadMessageBoxStyle() {
    boxTextStyle = gtk_css_provider_new();
    const std::string boxText =
        "* { font-family: \"IPAPGothic\"; font-size: " + std::to_string(Scaled(12)) + "px; color: #000000; }";
    gtk_css_provider_load_from_data(boxTextStyle, boxText.c_str(), -1, nullptr);
}

// Blocks its caller, but the main loop keeps running meanwhile: redraws, timers and other
// callbacks can run before this returns.
ModalResult RunMessageBox(const MessageBoxRequest& request) {
    BoxState state;
    state.escape = EscapeResultOf(request.Buttons);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), request.Caption.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    // A close box is offered only where closing has an answer to give.
    gtk_window_set_deletable(GTK_WINDOW(window), state.escape != ModalResult::None);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWindow* owner = WindowOf(App().OwnerFormFor(request.Owner));
    if (owner) {
        gtk_window_set_transient_for(GTK_WINDOW(window), owner);
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), FALSE);
    }

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_margin_start(row, Scaled(24));
    gtk_widget_set_margin_end(row, Scaled(24));
    gtk_widget_set_margin_top(row, Scaled(22));
    gtk_widget_set_margin_bottom(row, Scaled(18));
    if (request.Icon != MsgIcon::None) {
        GtkWidget* icon = MessageIcon(request.Icon);
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        gtk_widget_set_margin_end(icon, Scaled(14));
        gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    }
    GtkWidget* text = gtk_label_new(request.Text.c_str());
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 80);
    gtk_widget_set_valign(text, request.Icon != MsgIcon::None ? GTK_ALIGN_CENTER : GTK_ALIGN_START);
    // At least as tall as the 32-pixel icon, so a single centred line sits level with the icon's
    // middle.
    gtk_widget_set_size_request(text, -1, Scaled(32));
    // One step above the priority of the screen-wide stylesheet, so this font and colour win. A
    // provider added this way reaches only that one widget, which is why each button's label gets
    // it separately below.
    gtk_style_context_add_provider(gtk_widget_get_style_context(text), GTK_STYLE_PROVIDER(boxTextStyle),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), row, TRUE, TRUE, 0);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, Scaled(8));
    gtk_widget_set_halign(buttons, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_bottom(buttons, Scaled(10));
    GtkWidget* first = nullptr;
    for (const BoxButton& b : ButtonsOf(request.Buttons)) {
        GtkWidget* button = gtk_button_new_with_mnemonic(b.label);
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
        // The accelerator always underlined, as the desktop shows it.
        const std::string caption = b.label;
        // Positions are in bytes: in "はい(_Y)" the two kana take six and the bracket one, so mark
        // is 7 and the markup becomes "はい(<u>Y</u>)". The accelerator must be a single-byte
        // character, and a caption must hold no markup characters, as nothing is escaped.
        const std::size_t mark = caption.find('_');
        if (mark != std::string::npos) {
            const std::string shown = caption.substr(0, mark) + "<u>" + caption.substr(mark + 1, 1) + "</u>" +
                                      caption.substr(mark + 2);
            gtk_label_set_markup(GTK_LABEL(label), shown.c_str());
            // Setting plain markup switches off the label's own mnemonic, so OnBoxKey has to find
            // the accelerator in this list.
            state.keys.emplace_back(gdk_unicode_to_keyval(gunichar(caption[mark + 1])), b.result);
        }
        gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(boxTextStyle),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        gtk_widget_set_size_request(button, Scaled(75), Scaled(23));
        g_object_set_data(G_OBJECT(button), "vx-result", GINT_TO_POINTER(int(b.result)));
        g_signal_connect(button, "clicked", G_CALLBACK(Guarded<OnBoxButton>), &state);
        g_signal_connect(button, "focus-in-event", G_CALLBACK(Guarded<OnFocusIn>), nullptr);
        gtk_box_pack_start(GTK_BOX(buttons), button, FALSE, FALSE, 0);
        if (!first) first = button;
    }
    gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    g_signal_connect(window, "delete-event", G_CALLBACK((Guarded<OnBoxDelete, TRUE>)), &state);
    g_signal_connect(window, "key-press-event", G_CALLBACK((Guarded<OnBoxKey, TRUE>)), &state);
    ExposeMessageBox(window, request.Text);
    gtk_widget_show_all(window);
    // The focus also brings the default look, through OnFocusIn.
    gtk_widget_grab_focus(first);
    gtk_window_present_with_time(GTK_WINDOW(window), GDK_CURRENT_TIME);

    while (state.result == ModalResult::None) gtk_main_iteration_do(TRUE);
    // Destroyed while state still exists, because the handlers point into it.
    gtk_widget_destroy(window);
    // The window it belonged to takes the keyboard again.
    if (owner && gtk_widget_get_visible(GTK_WIDGET(owner))) gtk_window_present_with_time(owner, GDK_CURRENT_TIME);
    return state.result;
}

}  // namespace ui::gtk
