#!/usr/bin/env python3
"""Answers Yes to the cancel question while the busy window is up, and times how long the
wizard's windows stay after it. All in one process that looks every 10 ms: on a loaded
machine every xdotool or python start takes a second and more, longer than what is timed
here and enough to let a login of 10 s run out before the question is answered.

  yesduringbusy.py READY-FILE TIMEOUT-S TITLE [OTHER-TITLE...]

Creates READY-FILE once it watches (the test then starts the base operation). When a
window titled TITLE narrower than a page (the busy window) shows, it asks it to close as a
window manager's close box does, waits for the cancel question (another such window),
gives it the keyboard focus and presses Enter (Yes, the default button), then waits until
no window with one of the titles is shown for 300 ms. Prints the milliseconds from the
Enter to the windows gone. Exit 1 on a time-out, 2 when the busy window had gone before
the question was answered (the operation was over: nothing was tested)."""
import ctypes
import os
import sys
import time

from wmclose import request_close

PAGE_WIDTH = 600
SETTLE_S = 0.3

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                   ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x11.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, event: 0)  # a window may go while it is looked at
x11.XSetErrorHandler(ignore_errors)
IS_VIEWABLE = 2
XK_RETURN = 0xFF0D

ready_file, timeout_s, title, titles = sys.argv[1], float(sys.argv[2]), sys.argv[3], set(sys.argv[3:])
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)
net_wm_name = x11.XInternAtom(display, b"_NET_WM_NAME", 0)
utf8 = x11.XInternAtom(display, b"UTF8_STRING", 0)
deadline = time.monotonic() + timeout_s


def title_of(window):
    kind, fmt, count, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), \
        ctypes.c_void_p()
    if x11.XGetWindowProperty(display, window, net_wm_name, 0, 1024, 0, utf8, ctypes.byref(kind), ctypes.byref(fmt),
                              ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
        return None
    text = ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
    x11.XFree(data)
    return text


def shown_windows():
    """(window, title, width) of every top-level window shown."""
    root_return, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), \
        ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
        return []
    windows = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    found = []
    for w in windows:
        attributes = WindowAttributes()
        if x11.XGetWindowAttributes(display, w, ctypes.byref(attributes)) and attributes.map_state == IS_VIEWABLE:
            found.append((w, title_of(w), attributes.width))
    return found


def small_windows(but=()):
    return [w for w, t, width in shown_windows() if t == title and width < PAGE_WIDTH and w not in but]


def wait_for(condition, what):
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.01)
    sys.exit("time-out: " + what)


with open(ready_file, "w") as ready:
    ready.write("watching\n")
busy = wait_for(small_windows, "no busy window")[0]
time.sleep(0.3)  # the operation under way
request_close(display, busy)
question = wait_for(lambda: small_windows(but=(busy,)), "no cancel question")[0]
time.sleep(0.3)  # drawn and taking keys
if busy not in [w for w, _, _ in shown_windows()]:
    print("the busy window went before the question was answered: the operation was over", file=sys.stderr)
    sys.exit(2)
x11.XRaiseWindow(display, question)
x11.XSetInputFocus(display, question, 1, 0)  # RevertToPointerRoot, CurrentTime
x11.XSync(display, 0)
time.sleep(0.1)
keycode = x11.XKeysymToKeycode(display, XK_RETURN)
xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
x11.XSync(display, 0)
yes = time.monotonic()
gone_at = None
while time.monotonic() < deadline:
    if any(t in titles for _, t, _ in shown_windows()):
        gone_at = None
    elif gone_at is None:
        gone_at = time.monotonic()
    elif time.monotonic() - gone_at >= SETTLE_S:
        print(int((gone_at - yes) * 1000))
        sys.exit(0)
    time.sleep(0.01)
print("the windows were still there", file=sys.stderr)
sys.exit(1)
