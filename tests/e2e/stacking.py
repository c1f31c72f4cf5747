#!/usr/bin/env python3
"""Tells whether one window is stacked above another on the X display: each is taken at
the top-level window that holds it (its frame, under a window manager), and their places
among the root window's children (bottom to top) are compared. Exit 0 when UPPER is
above LOWER, 1 when below, 2 when either is not found. Usage: stacking.py UPPER LOWER"""
import ctypes
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
# A window can be destroyed between the listing of the root's children and a look at it:
# its BadWindow must make that look fail (not found), not end the program as Xlib's
# default handler does, with the status that means "below".
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, event: 0)
x11.XSetErrorHandler.argtypes = [ERROR_HANDLER]
x11.XSetErrorHandler(ignore_errors)


def query(display, window):
    """(parent, children bottom to top) of a window, or None when it is gone."""
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
        return None
    kids = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    return parent.value, kids


def top_level(display, root, window):
    while window:
        found = query(display, window)
        if found is None:
            return None
        parent = found[0]
        if parent == root:
            return window
        window = parent
    return None


display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)
order = query(display, root)[1]
upper, lower = (top_level(display, root, int(arg, 0)) for arg in sys.argv[1:3])
x11.XCloseDisplay(display)
if upper is None or lower is None or upper not in order or lower not in order:
    sys.exit(2)
sys.exit(0 if order.index(upper) > order.index(lower) else 1)
