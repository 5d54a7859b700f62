#!/usr/bin/env python3
"""Samples the screen while something on it moves: for SECONDS (one sample at
least), over and over, counts the dark pixels (green below 160) of each BOX (X,Y,W,H in
screen coordinates) and prints one line per sample, "MS C1 C2 ...", MS the
milliseconds since the first sample. With --key KEYSYM, that key is pressed
and released through XTEST just before the first sample, so that nothing the
key starts can pass unsampled.

  screen_sampler.py [--key F5] SECONDS BOX...
"""
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

ALL_PLANES = ctypes.c_ulong(-1).value
Z_PIXMAP = 2
# Green values below 160 count as dark: ink at any density, not the paper.
DARK = bytes(1 if v < 160 else 0 for v in range(256))


def dark_pixels(display, root, box):
    x, y, w, h = box
    image = x11.XGetImage(display, root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit(f"cannot read the screen at {box}")
    img = image.contents
    if img.bits_per_pixel != 32:
        sys.exit(f"unexpected screen format: {img.bits_per_pixel} bits a pixel")
    data = ctypes.string_at(img.data, img.bytes_per_line * h)
    count = 0
    for row in range(h):
        start = row * img.bytes_per_line + 1  # the green byte of 0x00RRGGBB, little-endian
        count += data[start:start + 4 * w:4].translate(DARK).count(1)
    x11.XFree(ctypes.c_void_p(img.data))
    x11.XFree(image)
    return count


def main(argv):
    key = None
    if argv[:1] == ["--key"]:
        key, argv = argv[1], argv[2:]
    if len(argv) < 2:
        sys.exit(__doc__)
    seconds = float(argv[0])
    boxes = [tuple(int(v) for v in arg.split(",")) for arg in argv[1:]]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    root = x11.XDefaultRootWindow(display)
    if key:
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(key.encode()))
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XSync(display, 0)
    start = time.monotonic()
    while True:  # one sample at least
        counts = [dark_pixels(display, root, box) for box in boxes]
        ms = int((time.monotonic() - start) * 1000)
        print(ms, *counts)
        if ms >= seconds * 1000:
            return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
