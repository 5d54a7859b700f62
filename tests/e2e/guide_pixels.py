#!/usr/bin/env python3
"""Where a guide shows on a screenshot of the paper.

  guide_pixels.py lines BEFORE AFTER R G B
      compares two screenshots of the paper and prints the column and row
      counts of the pixels that changed: "columns C rows R changed N colour K",
      with C and R listing the columns / rows where changed pixels lie, N the
      number of changed pixels and K how many of them have colour R G B
  guide_pixels.py count IMG R G B
      prints the number of pixels of colour R G B
"""
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from image_tool import read_ppm  # noqa: E402


def lines(before, after, colour):
    a, b = read_ppm(before), read_ppm(after)
    if a[:2] != b[:2]:
        sys.exit(f"sizes differ: {a[:2]} vs {b[:2]}")
    w, h = a[:2]
    columns, rows = collections.Counter(), collections.Counter()
    changed = coloured = 0
    for y in range(h):
        ra, rb = a[2][y * w * 3:(y + 1) * w * 3], b[2][y * w * 3:(y + 1) * w * 3]
        if ra == rb:
            continue
        for x in range(w):
            pa, pb = ra[x * 3:x * 3 + 3], rb[x * 3:x * 3 + 3]
            if pa != pb:
                changed += 1
                coloured += pb == colour
                columns[x] += 1
                rows[y] += 1
    # Only columns and rows that hold a line: many changed pixels.
    cols = sorted(x for x, n in columns.items() if n > h // 4)
    rws = sorted(y for y, n in rows.items() if n > w // 4)
    print("columns", ",".join(map(str, cols)) or "-", "rows", ",".join(map(str, rws)) or "-",
          "changed", changed, "colour", coloured)
    return 0


def count(path, colour):
    w, h, rgb = read_ppm(path)
    print(sum(1 for i in range(w * h) if rgb[i * 3:i * 3 + 3] == colour))
    return 0


def main(argv):
    if len(argv) == 6 and argv[0] == "lines":
        return lines(argv[1], argv[2], bytes(int(v) for v in argv[3:6]))
    if len(argv) == 5 and argv[0] == "count":
        return count(argv[1], bytes(int(v) for v in argv[2:5]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
