#!/usr/bin/env python3
"""Prints the X server's current cursor image (XFixes), as the user sees it
at the pointer: "WIDTH HEIGHT XHOT YHOT", then one line per row with '#'
for opaque dark, '+' for opaque light and '.' for transparent pixels.

  cursor_image.py            uses $DISPLAY
"""
import ctypes
import ctypes.util
import sys


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong),
                ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def main():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    image = xfixes.XFixesGetCursorImage(display).contents
    print(image.width, image.height, image.xhot, image.yhot)
    for y in range(image.height):
        row = ""
        for x in range(image.width):
            argb = image.pixels[y * image.width + x] & 0xFFFFFFFF
            alpha, level = argb >> 24, (argb & 0xFF)
            row += "." if alpha < 128 else ("#" if level < 128 else "+")
        print(row)


if __name__ == "__main__":
    main()
