// A second copy of the program brings the running one forward (X11): it finds the
// running copy's windows by their title and sends each of them a client message, upon
// which the running copy presents the form the user works with. Built outside the unity
// batch, as the X11 headers define names (None, Status...) the other files use.
// The model's headers first: they use those names.
#include "frontend/gtk/Internal.h"
#include "ui/Application.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <string>

namespace ui::gtk {

namespace {

// ---- A second copy brings this one forward (X11) ------------------------------------------

constexpr const char* FrontAtomName = "_VARNOX_BRING_TO_FRONT";

GdkFilterReturn FrontRequestFilter(GdkXEvent* xevent, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(xevent);
    if (event->type != ClientMessage) return GDK_FILTER_CONTINUE;
    GdkDisplay* display = gdk_display_get_default();
    if (event->xclient.message_type != gdk_x11_get_xatom_by_name_for_display(display, FrontAtomName))
        return GDK_FILTER_CONTINUE;
    BringFrontFormForward();
    return GDK_FILTER_REMOVE;
}

std::string WindowTitle(Display* x, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    GdkDisplay* display = gdk_display_get_default();
    std::string title;
    if (XGetWindowProperty(x, window, gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_NAME"), 0, 1024, False,
                           gdk_x11_get_xatom_by_name_for_display(display, "UTF8_STRING"), &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (format == 8) title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

bool OwnWindow(Display* x, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool own = false;
    if (XGetWindowProperty(x, window, gdk_x11_get_xatom_by_name_for_display(gdk_display_get_default(), "_NET_WM_PID"),
                           0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data) {
        own = format == 32 && count == 1 && long(*reinterpret_cast<unsigned long*>(data)) == long(getpid());
        XFree(data);
    }
    return own;
}

}  // namespace

void InstallFrontRequests() {
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) gdk_window_add_filter(nullptr, Guarded<FrontRequestFilter>, nullptr);
}

bool RequestFrontByTitle(const char* titleUtf8) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || !titleUtf8) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, root, &root, &parent, &children, &count)) return false;
    bool sent = false;
    gdk_x11_display_error_trap_push(display);
    // The running copy's windows, mapped (under a window manager: inside its frames) or
    // not (its hidden host window stays a child of the root). Every one of them gets the
    // request: a single one could be a window the running copy is just destroying (its
    // busy window as the probe ends), and a request to it would be lost; more than one
    // request brings the same form forward again, which changes nothing.
    for (unsigned int i = 0; i < count; ++i) {
        Window candidate = children[i];
        if (WindowTitle(x, candidate) != titleUtf8 || OwnWindow(x, candidate)) continue;
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = candidate;
        message.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, FrontAtomName);
        message.xclient.format = 32;
        XSendEvent(x, candidate, False, NoEventMask, &message);
        sent = true;
    }
    XFlush(x);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (children) XFree(children);
    return sent;
}

bool DisplayTimeNow(guint32& now) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    for (Form* form : App().Forms()) {
        GtkWidget* widget = WidgetOf(form);
        GdkWindow* window = widget && gtk_widget_get_realized(widget) ? gtk_widget_get_window(widget) : nullptr;
        if (!window || !form->Visible()) continue;
        // A toplevel of ours listens for its property changes, which the time is read from.
        now = gdk_x11_get_server_time(window);
        return true;
    }
    return false;
}

}  // namespace ui::gtk
