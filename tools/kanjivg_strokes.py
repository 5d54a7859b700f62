#!/usr/bin/env python3
"""Converts KanjiVG's stroke-order SVGs into data/kanjivg/strokes.bin.

Run by hand when the character list or the source changes, never at build
time (the build only embeds the file it wrote):

    python3 tools/kanjivg_strokes.py KANJIVG_GIT_DIR [COMMIT]
    python3 tools/kanjivg_strokes.py --joyo-from-kanjidic [/usr/share/edict/kanjidic]

KANJIVG_GIT_DIR is a clone (or bare mirror) of the KanjiVG repository; the
SVGs are read with `git show COMMIT:kanji/XXXXX.svg`. Characters: every
kanji of data/kanjivg/joyo_kanji.txt, hiragana U+3041-3096, katakana
U+30A1-30FA, and 々 and ー, each from its base file (no variant).

For each stroke, in KanjiVG's writing order, the file keeps the centre line
(the path's Bezier curves flattened, then thinned by Douglas-Peucker to a few
points, quantised to half units of the 109-unit box) and its kind: the path's
kvg:type, or, where a path has none (kana), a kind given by its shape.

Layout, little-endian:
    "TKVG" u8 version(1) u8 kindCount u16 glyphCount
    kindCount x (u8 byteLength, UTF-8 text)
    glyphCount x (u32 codePoint, u32 offset into the glyph area), by code point
    glyph area: per glyph u8 strokeCount, per stroke u8 kind, u8 pointCount,
                pointCount x (u8 x, u8 y) in half units
"""

import math
import re
import struct
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DATA = ROOT / "data" / "kanjivg"
JOYO = DATA / "joyo_kanji.txt"
OUT = DATA / "strokes.bin"

# Marks of everyday writing besides the kana: the repeat mark and the long
# vowel mark.
MARKS = "々ー"
FLATTEN_STEPS = 16  # points per cubic before thinning
TOLERANCE = 0.3     # Douglas-Peucker tolerance in box units
SCALE = 2           # stored units per box unit


def joyo_from_kanjidic(path):
    """The 常用漢字: kanjidic's grades G1-G8 plus the four outside JIS X 0208."""
    text = Path(path).read_bytes().decode("euc-jp")
    chars = {line.split(" ", 1)[0] for line in text.splitlines()
             if not line.startswith("#") and re.search(r" G[1-8] ", line)}
    chars |= set("𠮟塡剝頰")
    lines = [
        "# The 2,136 常用漢字, one a line, in code point order: the kanji of grades",
        "# G1-G8 in Debian's kanjidic (2022.08.23) and the four outside JIS X 0208",
        "# (𠮟 塡 剝 頰). tools/kanjivg_strokes.py --joyo-from-kanjidic rewrites it.",
    ] + sorted(chars, key=ord)
    JOYO.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{JOYO}: {len(chars)} kanji")


def characters():
    kanji = [line.strip() for line in JOYO.read_text(encoding="utf-8").splitlines()
             if line.strip() and not line.startswith("#")]
    kana = [chr(c) for c in range(0x3041, 0x3097)] + [chr(c) for c in range(0x30A1, 0x30FB)]
    return sorted(set(kanji) | set(kana) | set(MARKS), key=ord)


NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
# Any letter is a command, so one the converter does not know is an error.
TOKEN = re.compile(r"[A-Za-z]|" + NUMBER.pattern)


def cubic(p0, p1, p2, p3):
    out = []
    for i in range(1, FLATTEN_STEPS + 1):
        t = i / FLATTEN_STEPS
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def flatten(d):
    """The polyline of an SVG path of moves, lines and cubic curves."""
    tokens = TOKEN.findall(d)
    pts, pos, start, ctrl = [], (0.0, 0.0), (0.0, 0.0), None
    i, cmd = 0, None

    def take(n):
        nonlocal i
        vals = [float(v) for v in tokens[i:i + n]]
        if len(vals) != n:
            raise ValueError(f"path ends inside a command: {d}")
        i += n
        return vals

    while i < len(tokens):
        if tokens[i].isalpha():
            cmd = tokens[i]
            i += 1
            if cmd in "Zz":
                pts.append(start)
                pos = start
                continue
        if cmd is None:
            raise ValueError(f"path starts without a command: {d}")
        rel = cmd.islower()
        ox, oy = pos if rel else (0.0, 0.0)
        c = cmd.upper()
        if c == "M":
            x, y = take(2)
            pos = start = (ox + x, oy + y)
            if pts:
                raise ValueError(f"a stroke in two pieces: {d}")
            pts.append(pos)
            cmd = "l" if rel else "L"  # further pairs are lines
            ctrl = None
        elif c == "L":
            x, y = take(2)
            pos = (ox + x, oy + y)
            pts.append(pos)
            ctrl = None
        elif c in "HV":
            (v,) = take(1)
            pos = ((ox + v, pos[1]) if c == "H" else (pos[0], oy + v)) if rel else \
                  ((v, pos[1]) if c == "H" else (pos[0], v))
            pts.append(pos)
            ctrl = None
        elif c == "C":
            x1, y1, x2, y2, x, y = take(6)
            p1, p2, p3 = (ox + x1, oy + y1), (ox + x2, oy + y2), (ox + x, oy + y)
            pts += cubic(pos, p1, p2, p3)
            pos, ctrl = p3, p2
        elif c == "S":
            x2, y2, x, y = take(4)
            p1 = (2 * pos[0] - ctrl[0], 2 * pos[1] - ctrl[1]) if ctrl else pos
            p2, p3 = (ox + x2, oy + y2), (ox + x, oy + y)
            pts += cubic(pos, p1, p2, p3)
            pos, ctrl = p3, p2
        else:
            raise ValueError(f"unsupported path command {cmd}: {d}")
    return pts


def thin(pts, tol=TOLERANCE):
    """Douglas-Peucker: the fewest points within tol of the polyline."""
    if len(pts) < 3:
        return list(pts)
    keep = [False] * len(pts)
    keep[0] = keep[-1] = True
    stack = [(0, len(pts) - 1)]
    while stack:
        a, b = stack.pop()
        ax, ay = pts[a]
        bx, by = pts[b]
        dx, dy = bx - ax, by - ay
        n = math.hypot(dx, dy)
        best, at = -1.0, -1
        for k in range(a + 1, b):
            px, py = pts[k]
            dist = abs(dx * (py - ay) - dy * (px - ax)) / n if n > 0 else math.hypot(px - ax, py - ay)
            if dist > best:
                best, at = dist, k
        if best > tol:
            keep[at] = True
            stack += [(a, at), (at, b)]
    return [p for p, k in zip(pts, keep) if k]


def quantise(pts):
    out = []
    for x, y in pts:
        q = (min(255, max(0, round(x * SCALE))), min(255, max(0, round(y * SCALE))))
        if not out or out[-1] != q:
            out.append(q)
    if len(out) == 1:
        out.append(out[0])  # a stroke is at least a start and an end
    return out


def heading(a, b):
    return math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))


def turn(h0, h1):
    return abs((h1 - h0 + 180) % 360 - 180)


def resample(pts, step):
    out = [pts[0]]
    carry = 0.0
    for a, b in zip(pts, pts[1:]):
        seg = math.dist(a, b)
        t = step - carry
        while t <= seg:
            out.append((a[0] + (b[0] - a[0]) * t / seg, a[1] + (b[1] - a[1]) * t / seg))
            t += step
        carry = (carry + seg) % step if seg > 0 else carry
    if out[-1] != pts[-1]:
        out.append(pts[-1])
    return out


def kind_by_shape(pts):
    """A kana stroke's kind, from its length, corners and final heading.

    Short: a dot (㇔). A sharp turn near the end followed by a short piece: a
    hook (㇚, or ㇆ after a corner). A sharp corner inside: a turning stroke
    (㇇ when it then falls to the left, ㇕ from a horizontal, ㇗ from a
    vertical, ㇜ otherwise). Otherwise the heading of its last fifth: ㇐ (up
    to 30° rising), ㇀ rising more, ㇏ falling right, ㇑ down, ㇒ falling
    left.
    """
    length = sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))
    if length < 12:
        return "㇔"
    even = resample(pts, 1.0)
    heads = [heading(a, b) for a, b in zip(even, even[1:]) if a != b]
    n = len(heads)
    corners = []
    for k in range(2, n - 2):
        if turn(heads[k - 2], heads[k + 2]) > 75:
            corners.append(k)
    tail = heads[-max(2, n // 5):]
    end = math.degrees(math.atan2(sum(math.sin(math.radians(h)) for h in tail),
                                  sum(math.cos(math.radians(h)) for h in tail)))
    hook = [k for k in corners if k > 0.75 * n and n - k < 0.3 * n]
    inner = [k for k in corners if k <= 0.75 * n]
    if hook:
        return "㇆" if inner else "㇚"
    if inner:
        first = heads[:max(2, inner[0] - 2)]
        fx = sum(math.cos(math.radians(h)) for h in first)
        fy = sum(math.sin(math.radians(h)) for h in first)
        if 115 < end <= 180 or end < -150:
            return "㇇"
        if abs(fx) > abs(fy):
            return "㇕"
        return "㇗" if fy > 0 else "㇜"
    if -30 <= end < 25:
        return "㇐"  # kana horizontals rise a little and still stop
    if -150 <= end < -30:
        return "㇀"
    if 25 <= end < 65:
        return "㇏"
    if 65 <= end <= 115:
        return "㇑"
    return "㇒"


PATH = re.compile(r"<path\b([^>]*)/?>")
ATTR = re.compile(r'([\w:]+)="([^"]*)"')


def glyph_strokes(svg, code):
    strokes = []
    for attrs in PATH.findall(svg):
        a = dict(ATTR.findall(attrs))
        if not a.get("id", "").startswith(f"kvg:{code:05x}-s"):
            continue
        number = int(a["id"].rsplit("-s", 1)[1])
        pts = flatten(a["d"])
        kind = re.sub(r"[^\u31c0-\u31ef/a-z]", "", a.get("kvg:type", ""))  # drops stray marks
        if not kind:
            kind = kind_by_shape(pts)
        strokes.append((number, kind, quantise(thin(pts))))
    strokes.sort(key=lambda s: s[0])
    if [s[0] for s in strokes] != list(range(1, len(strokes) + 1)):
        raise ValueError(f"U+{code:04X}: strokes not numbered 1..n")
    return [(kind, pts) for _, kind, pts in strokes]


def convert(git_dir, commit):
    kinds, glyphs = [], []
    for ch in characters():
        code = ord(ch)
        svg = subprocess.run(["git", "--git-dir", git_dir, "show", f"{commit}:kanji/{code:05x}.svg"],
                             check=True, capture_output=True).stdout.decode("utf-8")
        strokes = glyph_strokes(svg, code)
        if not strokes or len(strokes) > 255:
            raise ValueError(f"U+{code:04X}: {len(strokes)} strokes")
        for kind, pts in strokes:
            if kind not in kinds:
                kinds.append(kind)
            if len(pts) > 255:
                raise ValueError(f"U+{code:04X}: a stroke of {len(pts)} points")
        glyphs.append((code, strokes))
    if len(kinds) > 255:
        raise ValueError(f"{len(kinds)} kinds")

    area = bytearray()
    index = bytearray()
    for code, strokes in glyphs:
        index += struct.pack("<II", code, len(area))
        area.append(len(strokes))
        for kind, pts in strokes:
            area += bytes([kinds.index(kind), len(pts)])
            for x, y in pts:
                area += bytes([x, y])
    head = bytearray(b"TKVG") + struct.pack("<BBH", 1, len(kinds), len(glyphs))
    for kind in kinds:
        text = kind.encode("utf-8")
        head += bytes([len(text)]) + text
    OUT.write_bytes(bytes(head + index + area))
    points = sum(len(p) for _, s in glyphs for _, p in s)
    strokes = sum(len(s) for _, s in glyphs)
    print(f"{OUT}: {len(glyphs)} characters, {strokes} strokes, {points} points, "
          f"{len(kinds)} kinds, {OUT.stat().st_size} bytes")


def main(argv):
    if len(argv) >= 2 and argv[1] == "--joyo-from-kanjidic":
        joyo_from_kanjidic(argv[2] if len(argv) > 2 else "/usr/share/edict/kanjidic")
        return 0
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    convert(argv[1], argv[2] if len(argv) == 3 else "HEAD")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
