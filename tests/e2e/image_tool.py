#!/usr/bin/env python3
"""Pixel checks for the end-to-end tests; images are read through
ImageMagick's convert as binary PPM, so any format it knows works.

  image_tool.py equal A B [W H]     exit 0 if the pixels are identical (only
                                    the top-left W x H when given); else print
                                    the first differing pixel and the count
  image_tool.py white-rows IMG N    print the first row y where N or more rows
                                    in a row are pure white across the width
  image_tool.py dark-pixels IMG     print the number of non-white pixels
"""
import subprocess
import sys


def read_ppm(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          stdout=subprocess.PIPE).stdout
    fields, pos = [], 0
    # Header: P6 width height maxval, separated by blanks, then one blank.
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: unexpected image format {fields}")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def pixel(img, x, y):
    width, _, rgb = img
    i = (y * width + x) * 3
    return tuple(rgb[i:i + 3])


def equal(a_path, b_path, size=None):
    a, b = read_ppm(a_path), read_ppm(b_path)
    if size is None:
        if a[:2] != b[:2]:
            print(f"sizes differ: {a[0]}x{a[1]} vs {b[0]}x{b[1]}")
            return 1
        w, h = a[:2]
    else:
        w, h = size
        for path, img in ((a_path, a), (b_path, b)):
            if img[0] < w or img[1] < h:
                print(f"{path} is {img[0]}x{img[1]}, smaller than {w}x{h}")
                return 1
    first, count = None, 0
    for y in range(h):
        ra = a[2][y * a[0] * 3:(y * a[0] + w) * 3]
        rb = b[2][y * b[0] * 3:(y * b[0] + w) * 3]
        if ra == rb:
            continue
        for x in range(w):
            if ra[x * 3:x * 3 + 3] != rb[x * 3:x * 3 + 3]:
                count += 1
                if first is None:
                    first = (x, y)
    if first is None:
        return 0
    x, y = first
    print(f"{count} pixels differ; first at ({x}, {y}): "
          f"{pixel(a, x, y)} vs {pixel(b, x, y)}")
    return 1


def white_rows(path, run):
    w, h, rgb = read_ppm(path)
    white = b"\xff" * (w * 3)
    start, length = None, 0
    for y in range(h):
        if rgb[y * w * 3:(y + 1) * w * 3] == white:
            start = y if length == 0 else start
            length += 1
            if length >= run:
                print(start)
                return 0
        else:
            length = 0
    return 1


def dark_pixels(path):
    w, h, rgb = read_ppm(path)
    print(sum(1 for i in range(w * h) if rgb[i * 3:i * 3 + 3] != b"\xff\xff\xff"))
    return 0


def main(argv):
    if len(argv) in (3, 5) and argv[0] == "equal":
        size = (int(argv[3]), int(argv[4])) if len(argv) == 5 else None
        return equal(argv[1], argv[2], size)
    if len(argv) == 3 and argv[0] == "white-rows":
        return white_rows(argv[1], int(argv[2]))
    if len(argv) == 2 and argv[0] == "dark-pixels":
        return dark_pixels(argv[1])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
