#!/usr/bin/env python3
"""Width of a horizontal stroke in a picture (any format ImageMagick reads):

  stroke_width.py IMG X1 X2 Y1 Y2

counts the non-white pixels of each column X1..X2 within the rows Y1..Y2 and
prints the median count: the stroke's width along that stretch, robust to
the odd column where the outline steps. Exit 1 if the box lies outside the
picture."""
import os
import statistics
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from image_tool import read_ppm  # noqa: E402


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    x1, x2, y1, y2 = (int(v) for v in argv[1:])
    w, h, rgb = read_ppm(argv[0])
    if not (0 <= x1 <= x2 < w and 0 <= y1 <= y2 < h):
        print(f"box {x1}..{x2} x {y1}..{y2} outside the {w}x{h} picture")
        return 1
    white = b"\xff\xff\xff"
    counts = []
    for x in range(x1, x2 + 1):
        counts.append(sum(1 for y in range(y1, y2 + 1)
                          if rgb[(y * w + x) * 3:(y * w + x) * 3 + 3] != white))
    print(int(statistics.median(counts)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
