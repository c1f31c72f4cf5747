// What the widgets side and the input side share: the peer of each widget and the two
// flags that tell the program's own changes of a widget from the user's.
#include "frontend/gtk/Internal.h"

namespace ui::gtk {

int applying = 0;
bool nativeChange = false;
bool drawPending = false;

namespace {

constexpr const char* PeerKey = "vx-peer";

}  // namespace

void TagPeer(GtkWidget* widget, Peer& peer) { g_object_set_data(G_OBJECT(widget), PeerKey, &peer); }
void UntagPeer(GtkWidget* widget) { g_object_set_data(G_OBJECT(widget), PeerKey, nullptr); }

Peer* PeerOf(const Control& control) { return static_cast<Peer*>(control.NativePeer()); }
Peer* PeerOf(GtkWidget* widget) {
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w))
        if (auto* peer = static_cast<Peer*>(g_object_get_data(G_OBJECT(w), PeerKey))) return peer;
    return nullptr;
}

Form* FormOfGdkWindow(GdkWindow* window) {
    if (!window) return nullptr;
    GdkWindow* top = gdk_window_get_toplevel(window);
    gpointer data = nullptr;
    gdk_window_get_user_data(top, &data);
    if (!data || !GTK_IS_WIDGET(data)) return nullptr;
    Peer* peer = static_cast<Peer*>(g_object_get_data(G_OBJECT(data), PeerKey));
    return peer ? dynamic_cast<Form*>(peer->control) : nullptr;
}

}  // namespace ui::gtk
