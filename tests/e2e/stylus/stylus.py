#!/usr/bin/env python3
"""Virtual pen of the end-to-end tests: drives the X server's "inputtest"
input driver (an absolute pointer with a pressure axis) through its control
socket. Run as a co-process, it reads lines and answers "ok" once the server
has processed the events, or "error: ..." otherwise:

  move X Y P           the pen moves to screen pixel X, Y with pressure P
  down X Y P           button 1 (the tip) goes down there, with pressure P
  up X Y P             button 1 comes up there
  batch PATH           sends the "KIND X Y P [WAIT]" lines of the file, each
                       after WAIT milliseconds (default 0) of the previous

X and Y are whole pixels, P a decimal from 0 to 1.

  stylus.py SOCKET SCREEN_WIDTH SCREEN_HEIGHT

The driver's messages are C structs in the machine's byte order, each led by
its length and type (uint32, enum): the client sends its protocol version and
reads the server's, then sends motion and button events carrying a valuator
mask and values; "wait for sync" is answered once the server has handled every
event sent before it. The driver takes one client for its lifetime, so this
process keeps the connection open until its input ends.
"""
import socket
import struct
import sys
import time

PROTOCOL_MAJOR, PROTOCOL_MINOR = 1, 0
EVENT_CLIENT_VERSION, EVENT_WAIT_FOR_SYNC, EVENT_MOTION, EVENT_BUTTON = 0, 1, 2, 4
RESPONSE_SERVER_VERSION, RESPONSE_SYNC_FINISHED = 0, 1
MAX_VALUATORS = 64
# The driver's axes: 0 and 1 absolute X and Y over 0..65535 (the server maps
# that range onto the screen), 4 the pressure over 0..1000.
AXIS_RANGE, PRESSURE_MAX = 65536, 1000
AXES = (0, 1, 4)


def valuator_data(values):
    """has_unaccelerated, the mask bytes, then (aligned to 8) the values and
    the unaccelerated values."""
    mask = bytearray(MAX_VALUATORS // 8)
    data = [0.0] * MAX_VALUATORS
    for axis, value in values.items():
        mask[axis // 8] |= 1 << (axis % 8)
        data[axis] = value
    return struct.pack(f"=I{len(mask)}s4x{MAX_VALUATORS}d{MAX_VALUATORS}d", 0, bytes(mask),
                       *data, *([0.0] * MAX_VALUATORS))


def message(kind, body):
    return struct.pack("=Ii", 8 + len(body), kind) + body


class Stylus:
    def __init__(self, path, width, height):
        self.width, self.height = width, height
        self.sent_at = time.monotonic()
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        deadline = time.monotonic() + 10
        while True:
            try:
                self.sock.connect(path)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.sock.sendall(message(EVENT_CLIENT_VERSION, struct.pack("=HH", PROTOCOL_MAJOR,
                                                                    PROTOCOL_MINOR)))
        kind, body = self.response()
        major, minor = struct.unpack("=HH", body[:4])
        if kind != RESPONSE_SERVER_VERSION or major != PROTOCOL_MAJOR:
            sys.exit(f"stylus.py: the driver speaks protocol {major}.{minor}")

    def response(self):
        header = self.read(8)
        length, kind = struct.unpack("=Ii", header)
        return kind, self.read(length - 8)

    def read(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                sys.exit("stylus.py: the driver closed the connection")
            data += chunk
        return data

    def axes(self, x, y, pressure):
        # A quarter pixel in, so that rounding the server's fixed-point
        # position either way gives the pixel itself.
        return {0: (x + 0.25) * AXIS_RANGE / self.width,
                1: (y + 0.25) * AXIS_RANGE / self.height,
                4: pressure * PRESSURE_MAX}

    def send(self, words):
        if len(words) not in (4, 5) or words[0] not in ("move", "down", "up"):
            raise ValueError("expected KIND X Y P [WAIT]")
        x, y, pressure = int(words[1]), int(words[2]), float(words[3])
        if not 0 <= pressure <= 1 or not (0 <= x < self.width and 0 <= y < self.height):
            raise ValueError("position off the screen or pressure outside 0..1")
        # Timed from when the previous event was due, not from now, so that
        # the gaps do not grow by the time each send takes; a late event
        # starts the clock afresh.
        due = self.sent_at + (int(words[4]) / 1000 if len(words) == 5 else 0)
        now = time.monotonic()
        if due > now:
            time.sleep(due - now)
        self.sent_at = max(due, now)
        values = valuator_data(self.axes(x, y, pressure))
        if words[0] == "move":
            self.sock.sendall(message(EVENT_MOTION, struct.pack("=I4x", 1) + values))
        else:
            body = struct.pack("=iiI4x", 1, 1, words[0] == "down") + values
            self.sock.sendall(message(EVENT_BUTTON, body))

    def sync(self):
        self.sock.sendall(message(EVENT_WAIT_FOR_SYNC, b""))
        kind, _ = self.response()
        if kind != RESPONSE_SYNC_FINISHED:
            raise ValueError(f"unexpected driver response {kind}")

    def run(self, words):
        if words[0] == "batch" and len(words) == 2:
            with open(words[1]) as f:
                events = [line.split() for line in f if line.split()]
            if not events:
                raise ValueError("empty batch")
            for event in events:
                self.send(event)
        else:
            self.send(words)
        self.sync()


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    stylus = Stylus(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            stylus.run(words)
            answer = "ok"
        except ValueError as e:
            answer = f"error: {e}: {line.strip()}"
        print(answer, flush=True)


if __name__ == "__main__":
    main()
