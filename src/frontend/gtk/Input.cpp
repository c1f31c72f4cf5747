// The user's side: the signals of the native widgets turned into the model's user input,
// the keyboard of a dialog, the control under the mouse, input held while the program is
// busy, the busy cursor, and a second copy of the program bringing this one forward.
#include <gdk/gdkkeysyms.h>

#include <map>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "ui/Application.h"
#include "ui/ControlVisitor.h"
#include "ui/StaleInput.h"
#include "ui/UserInput.h"
#include "frontend/gtk/Internal.h"

namespace ui::gtk {

Cursor currentCursor = Cursor::Arrow;

namespace {

// The peer of a widget still alive after a handler ran (a handler may have destroyed the
// control, and with it the peer).
Peer* LivePeer(GtkWidget* widget) { return PeerOf(widget); }

// A click on a button, an option or a check box. GTK has already changed the look of an
// option or a check box; the model decides, and the widgets then show what it holds.
void OnClicked(GtkWidget* widget, gpointer) {
    if (applying) return;
    Peer* peer = LivePeer(widget);
    if (!peer) return;
    input::Click(*peer->control);
    if ((peer = LivePeer(widget)) == nullptr) return;
    VisitAs(*peer->control,
        [](RadioButton& option) {
            for (RadioButton* other : option.Group()) ApplyProperty(*other, Property::Checked);
        },
        [](CheckBox& box) { ApplyProperty(box, Property::Checked); },
        [](Control&) {});
}

// The model refused or cut what was typed: the field shows what the model holds, once the
// entry has finished its own change.
gboolean RestoreEntry(gpointer data) {
    auto* widget = static_cast<GtkWidget*>(data);
    // The reference taken when this was queued goes however the restoring ends.
    std::unique_ptr<GtkWidget, decltype(&g_object_unref)> held(widget, g_object_unref);
    if (Peer* peer = LivePeer(widget)) ApplyProperty(*peer->control, Property::Caption);
    return G_SOURCE_REMOVE;
}

void OnEntryChanged(GtkEditable* editable, gpointer) {
    if (applying) return;
    auto* widget = GTK_WIDGET(editable);
    Peer* peer = LivePeer(widget);
    auto* edit = peer ? dynamic_cast<Edit*>(peer->control) : nullptr;
    if (!edit) return;
    const std::string text = gtk_entry_get_text(GTK_ENTRY(widget));
    if (text == edit->Text()) return;
    {
        ScopedFlag native(nativeChange);
        input::TypeText(*edit, text);
    }
    if ((peer = LivePeer(widget)) == nullptr) return;
    if (edit->Text() != gtk_entry_get_text(GTK_ENTRY(widget))) g_idle_add(Guarded<RestoreEntry>, g_object_ref(widget));
}

void OnMemoChanged(GtkTextBuffer* buffer, gpointer data) {
    if (applying) return;
    auto* widget = static_cast<GtkWidget*>(data);
    Peer* peer = LivePeer(widget);
    auto* memo = peer ? dynamic_cast<Memo*>(peer->control) : nullptr;
    if (!memo) return;
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string joined;
    for (std::size_t i = 0; i < memo->Lines().size(); ++i) joined += (i > 0 ? "\n" : "") + memo->Lines()[i];
    if (joined != text) memo->SetText(text);
    g_free(text);
}

// Every choice from the list (the arrows on a closed list choose too).
void OnComboChanged(GtkComboBox* box, gpointer) {
    if (applying) return;
    auto* widget = GTK_WIDGET(box);
    Peer* peer = LivePeer(widget);
    auto* combo = peer ? dynamic_cast<ComboBox*>(peer->control) : nullptr;
    if (!combo) return;
    const int index = gtk_combo_box_get_active(box);
    if (index >= 0) input::ChooseItem(*combo, index);
    if ((peer = LivePeer(widget)) == nullptr) return;
    if (gtk_combo_box_get_active(box) != combo->ItemIndex()) ApplyProperty(*combo, Property::ItemIndex);
}

// The user put the focus somewhere (a click): the model follows.
void OnSetFocus(GtkWindow*, GtkWidget* focus, gpointer) {
    if (applying || !focus) return;
    Peer* peer = PeerOf(focus);
    if (!peer || !peer->control->Focusable()) return;
    Control& c = *peer->control;
    Form* form = c.OwnerForm();
    if (!form || form->ActiveControl() == &c) return;
    Applying guard;
    ScopedFlag native(nativeChange);
    input::FocusByMouse(c);
}

gboolean OnDelete(GtkWidget* widget, GdkEvent*, gpointer) {
    if (Peer* peer = LivePeer(widget))
        if (auto* form = dynamic_cast<Form*>(peer->control)) input::RequestClose(*form);
    return TRUE;  // the model decides; the window is never destroyed by the request
}

// The user moved the window: the model keeps the place, so that the next page appears
// where this one is.
gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer) {
    Peer* peer = LivePeer(widget);
    auto* form = peer ? dynamic_cast<Form*>(peer->control) : nullptr;
    if (!form || !gtk_widget_get_visible(widget) || applying) return FALSE;
    int left = 0, top = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &left, &top);
    left = Unscaled(left);
    top = Unscaled(top);
    Rect r = form->Bounds();
    if (r.Left != left || r.Top != top) {
        r.Left = left;
        r.Top = top;
        Applying guard;
        ScopedFlag native(nativeChange);
        form->SetBounds(r);
    }
    return FALSE;
}

// Entries and views: an arrow that has nowhere to go stays there rather than moving the
// focus, as the model alone moves it.
gboolean OnKeynavFailed(GtkWidget*, GtkDirectionType, gpointer) { return TRUE; }

bool IsArrow(guint key, bool& forward) {
    switch (key) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: forward = true; return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: forward = false; return true;
    default: return false;
    }
}

// What the focused control does with a key before the form's own handling.
enum class KeyUse {
    Form,    // the form handles it (Enter, Escape) or nobody does
    Native,  // the native widget handles it itself
    Used,    // done here
};

KeyUse FocusedKey(Form& form, Control& focused, guint key) {
    bool forward = false;
    const bool arrow = IsArrow(key, forward);
    const bool enter = key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter;
    const bool space = key == GDK_KEY_space || key == GDK_KEY_KP_Space;
    // A multi-line box keeps Enter (a line break, or nothing when it is read-only).
    if (enter && focused.TakesEnter()) return KeyUse::Native;
    // Arrows in a group of options move in the group (the model's); elsewhere the native
    // widget moves its caret or its choice, or does nothing.
    if (arrow) return input::PressArrow(form, forward) ? KeyUse::Used : KeyUse::Native;
    // Space presses what it stands on, as a click from the keyboard.
    KeyUse use = KeyUse::Form;
    auto press = [&](Control& c) {
        if (!space) return;
        input::Click(c, FocusCause::Keyboard);
        use = KeyUse::Used;
    };
    VisitAs(focused,
        [&](Button& button) { press(button); },
        [&](RadioButton& option) { press(option); },
        [&](CheckBox& box) { press(box); },
        [](Control&) {});
    return use;
}

// The GDK window's form, when that form is one of ours.
Form* FormOfEvent(GdkEvent* event) {
    GdkWindow* window = event->any.window;
    return window ? FormOfGdkWindow(window) : nullptr;
}

// Presses whose release is to be dropped as well.
bool buttonPressDropped = false;
bool keyPressDropped = false;

std::map<GdkWindow*, GdkCursor*> savedCursors;

void ForEachGdkWindow(GdkWindow* window, void (*fn)(GdkWindow*)) {
    fn(window);
    GList* children = gdk_window_peek_children(window);
    for (GList* l = children; l; l = l->next) ForEachGdkWindow(static_cast<GdkWindow*>(l->data), fn);
}

void SetBusyOn(GdkWindow* window) {
    if (savedCursors.count(window)) return;
    GdkCursor* own = gdk_window_get_cursor(window);
    savedCursors[window] = own ? GDK_CURSOR(g_object_ref(own)) : nullptr;
    static GdkCursor* busy = gdk_cursor_new_from_name(gdk_display_get_default(), "wait");
    gdk_window_set_cursor(window, busy);
}

void RestoreAll() {
    for (auto& [window, cursor] : savedCursors) {
        if (GDK_IS_WINDOW(window) && !gdk_window_is_destroyed(window)) gdk_window_set_cursor(window, cursor);
        if (cursor) g_object_unref(cursor);
    }
    savedCursors.clear();
}

}  // namespace

void ConnectInput(Control& control, Peer& peer) {
    VisitAs(control,
        [&](Form&) {
            g_signal_connect(peer.widget, "delete-event", G_CALLBACK((Guarded<OnDelete, TRUE>)), nullptr);
            g_signal_connect(peer.widget, "key-press-event", G_CALLBACK((Guarded<FormKeyPress, TRUE>)), nullptr);
            g_signal_connect(peer.widget, "configure-event", G_CALLBACK(Guarded<OnConfigure>), nullptr);
            g_signal_connect(peer.widget, "set-focus", G_CALLBACK(Guarded<OnSetFocus>), nullptr);
        },
        [&](Button&) { g_signal_connect(peer.widget, "clicked", G_CALLBACK(Guarded<OnClicked>), nullptr); },
        [&](RadioButton&) { g_signal_connect(peer.widget, "clicked", G_CALLBACK(Guarded<OnClicked>), nullptr); },
        [&](CheckBox&) { g_signal_connect(peer.widget, "clicked", G_CALLBACK(Guarded<OnClicked>), nullptr); },
        [&](Edit&) {
            g_signal_connect(peer.widget, "changed", G_CALLBACK(Guarded<OnEntryChanged>), nullptr);
            g_signal_connect(peer.widget, "keynav-failed", G_CALLBACK((Guarded<OnKeynavFailed, TRUE>)), nullptr);
        },
        [&](Memo&) {
            g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(peer.inner)), "changed", G_CALLBACK(Guarded<OnMemoChanged>),
                             peer.inner);
            g_signal_connect(peer.inner, "keynav-failed", G_CALLBACK((Guarded<OnKeynavFailed, TRUE>)), nullptr);
        },
        [&](ComboBox&) {
            g_signal_connect(peer.widget, "changed", G_CALLBACK(Guarded<OnComboChanged>), nullptr);
            g_signal_connect(peer.widget, "keynav-failed", G_CALLBACK((Guarded<OnKeynavFailed, TRUE>)), nullptr);
        },
        [&](ListBox&) { g_signal_connect(peer.inner, "keynav-failed", G_CALLBACK((Guarded<OnKeynavFailed, TRUE>)), nullptr); },
        [](Control&) {});
}

gboolean FormKeyPress(GtkWidget* window, GdkEventKey* event, gpointer) {
    Peer* peer = PeerOf(window);
    auto* form = peer ? dynamic_cast<Form*>(peer->control) : nullptr;
    if (!form) return FALSE;
    const guint key = event->keyval;
    const GdkModifierType mods = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
    const bool alt = (mods & GDK_MOD1_MASK) != 0;
    const bool ctrl = (mods & GDK_CONTROL_MASK) != 0;
    const bool shift = (mods & GDK_SHIFT_MASK) != 0;
    if (alt) {
        if (key == GDK_KEY_F4) {
            input::RequestClose(*form);
            return TRUE;
        }
        const guint upper = gdk_keyval_to_upper(key);
        const bool letter = (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) || (upper >= GDK_KEY_0 && upper <= GDK_KEY_9);
        if (letter && !ctrl) {
            input::PressAccelerator(*form, char(upper));
            return TRUE;
        }
        return FALSE;
    }
    if (key == GDK_KEY_Tab || key == GDK_KEY_ISO_Left_Tab || key == GDK_KEY_KP_Tab) {
        if (ctrl) return FALSE;
        input::PressTab(*form, !shift && key != GDK_KEY_ISO_Left_Tab);
        return TRUE;
    }
    if (ctrl) return FALSE;
    if (Control* focused = form->ActiveControl()) {
        switch (FocusedKey(*form, *focused, key)) {
        case KeyUse::Used: return TRUE;
        case KeyUse::Native:
            // To the focused widget only: never to the window's own focus movement.
            gtk_window_propagate_key_event(GTK_WINDOW(window), event);
            return TRUE;
        case KeyUse::Form: break;
        }
    }
    switch (key) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: input::PressEnter(*form); return TRUE;
    case GDK_KEY_Escape: input::PressEscape(*form); return TRUE;
    case GDK_KEY_Up:
    case GDK_KEY_Down:
    case GDK_KEY_Left:
    case GDK_KEY_Right: return TRUE;  // no control that takes arrows has the focus
    default: return FALSE;
    }
}

void TrackMouse() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    int x = 0, y = 0;
    GdkWindow* under = gdk_device_get_window_at_position(pointer, &x, &y);
    Form* form = under ? FormOfGdkWindow(under) : nullptr;
    Control* control = nullptr;
    if (form) {
        // The model's own hit test: disabled controls, which take no events, count.
        Peer* peer = PeerOf(*form);
        GdkWindow* client = peer ? gtk_widget_get_window(peer->fixed) : nullptr;
        if (client) {
            gdk_window_get_device_position(client, pointer, &x, &y, nullptr);
            control = form->ControlAt(Unscaled(x), Unscaled(y));
        }
    }
    if (control != App().MouseControl()) App().SetMouseControl(control);
}

namespace {

// Keys and clicks stamped (the display's time) before the end of the last hold are
// stale; see MarkQueuedInputStale.
StaleInputMark staleMark;

bool Stale(const GdkEvent* event) {
    const guint32 time = gdk_event_get_time(event);
    return time != GDK_CURRENT_TIME && staleMark.Stale(time, platform::TickCount());
}

}  // namespace

void MarkQueuedInputStale() {
    guint32 now = 0;
    if (DisplayTimeNow(now)) staleMark.Set(now, platform::TickCount());
}

bool DropHeldInput(GdkEvent* event) {
    switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_SCROLL:
        if (!Stale(event)) break;
        // Made while the program was blocked in an operation that has ended since.
        if (event->type == GDK_KEY_PRESS) keyPressDropped = true;
        else if (event->type != GDK_SCROLL) buttonPressDropped = true;
        return true;
    default: break;
    }
    switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS: {
        Form* form = FormOfEvent(event);
        buttonPressDropped = form && !App().AcceptsInput(*form);
        return buttonPressDropped;
    }
    case GDK_BUTTON_RELEASE: return buttonPressDropped;
    case GDK_SCROLL: {
        Form* form = FormOfEvent(event);
        return form && !App().AcceptsInput(*form);
    }
    case GDK_KEY_PRESS: {
        Form* form = FormOfEvent(event);
        // The close request stays: Alt+F4 is not dropped.
        const bool close = (event->key.state & GDK_MOD1_MASK) && event->key.keyval == GDK_KEY_F4;
        keyPressDropped = form && !close && !App().AcceptsInput(*form);
        return keyPressDropped;
    }
    case GDK_KEY_RELEASE: return keyPressDropped;
    default: return false;
    }
}

void ApplyCursorTo(GtkWidget* window) {
    if (currentCursor != Cursor::Hourglass) return;
    if (GdkWindow* gdkWindow = gtk_widget_get_window(window)) ForEachGdkWindow(gdkWindow, SetBusyOn);
}

void ApplyCursor(Cursor cursor) {
    currentCursor = cursor;
    if (cursor != Cursor::Hourglass) {
        RestoreAll();
    } else {
        for (Form* form : App().Forms())
            if (GtkWidget* window = WidgetOf(form)) ApplyCursorTo(window);
    }
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

void BringFrontFormForward() {
    if (GtkWindow* window = WindowOf(App().FrontForm())) gtk_window_present_with_time(window, GDK_CURRENT_TIME);
}

}  // namespace ui::gtk
