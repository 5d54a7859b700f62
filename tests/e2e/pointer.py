#!/usr/bin/env python3
"""Pointer driver of the end-to-end tests, run as a co-process: reads
"move X Y", "down BUTTON" and "up BUTTON" lines and answers "ok" once the X
server has taken the event in (the pointer is there, the button is down or
up), or "error: ..." otherwise. "batch PATH" sends every such line of the
file at once, with no wait between them, and answers once the server has
taken in the last. A line may end in a delay in milliseconds ("move X Y 16"):
the server then holds the event back that long after the one before, so the
events get timestamps that far apart.

Every event goes through the XTEST extension, so moves and button events
reach the program in the order they were sent, one motion event per move.
(xdotool moves the pointer with XWarpPointer but presses buttons through
XTEST; sent without pauses, the two can reach a client out of order.)"""
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class Pointer:
    def __init__(self):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("pointer.py: cannot open the display")
        self.root = x11.XDefaultRootWindow(self.display)

    def state(self):
        ints = [ctypes.c_int() for _ in range(4)]
        windows = [ctypes.c_ulong() for _ in range(2)]
        mask = ctypes.c_uint()
        x11.XQueryPointer(self.display, self.root, ctypes.byref(windows[0]),
                          ctypes.byref(windows[1]), *(ctypes.byref(i) for i in ints),
                          ctypes.byref(mask))
        return ints[0].value, ints[1].value, mask.value

    def wait_for(self, done, delays_ms=0):
        deadline = time.monotonic() + 5 + delays_ms / 1000
        while not done(self.state()):
            if time.monotonic() > deadline:
                return False
            time.sleep(0.001)
        return True

    def send(self, words):
        """Queues one event; returns the test that it has been taken in."""
        if words[0] == "move" and len(words) in (3, 4):
            x, y = int(words[1]), int(words[2])
            delay = int(words[3]) if len(words) == 4 else 0
            xtst.XTestFakeMotionEvent(self.display, -1, x, y, delay)
            return lambda s: s[:2] == (x, y)
        if words[0] in ("down", "up") and len(words) in (2, 3):
            button, press = int(words[1]), words[0] == "down"
            delay = int(words[2]) if len(words) == 3 else 0
            bit = 1 << (7 + button)  # Button1Mask is 1 << 8
            xtst.XTestFakeButtonEvent(self.display, button, press, delay)
            return lambda s: bool(s[2] & bit) == press
        raise ValueError("unknown command")

    def run(self, words):
        if words[0] == "batch" and len(words) == 2:
            with open(words[1]) as f:
                events = [line.split() for line in f if line.split()]
            if not events:
                raise ValueError("empty batch")
            done = None
            for event in events:
                done = self.send(event)
            delays = sum(int(e[-1]) for e in events if len(e) == (4 if e[0] == "move" else 3))
        else:
            done = self.send(words)
            delays = 0
        x11.XSync(self.display, 0)
        return self.wait_for(done, delays)


def main():
    pointer = Pointer()
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            answer = "ok" if pointer.run(words) else "error: the server did not take it in"
        except ValueError as e:
            answer = f"error: {e}: {line.strip()}"
        print(answer, flush=True)


if __name__ == "__main__":
    main()
