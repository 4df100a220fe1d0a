#!/usr/bin/env python3
"""Tells whether a window manager runs on the display in $DISPLAY.

Exit status 0 when one does, 1 when none does, 2 when the display cannot
be asked (no Xlib, no display): the caller then keeps its default.

Every window manager takes the root window's substructure redirection,
and the X server grants it to one client only, so asking for it answers
the question for any window manager, whether it announces itself or not.
On a display without one this client holds it for the moment it takes
to ask, then lets it go.
"""
import ctypes
import ctypes.util
import sys

SUBSTRUCTURE_REDIRECT_MASK = 1 << 20


def main():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    try:
        xlib = ctypes.CDLL(name)
    except OSError:
        return 2
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = xlib.XOpenDisplay(None)
    if not display:
        return 2
    refused = []
    # Xlib's default handler would end the process on the refusal.
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    handler = handler_type(lambda _display, _event: refused.append(True) or 0)
    xlib.XSetErrorHandler.argtypes = [handler_type]
    xlib.XSetErrorHandler(handler)
    xlib.XSelectInput(display, xlib.XDefaultRootWindow(display), SUBSTRUCTURE_REDIRECT_MASK)
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)
    return 0 if refused else 1


if __name__ == "__main__":
    sys.exit(main())
