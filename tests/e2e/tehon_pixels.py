#!/usr/bin/env python3
"""Counts of the written model's pixels on a screen grab or a saved sheet:

  tehon_pixels.py IMG [--sheet]
                        prints "shu N dark D grey G": pixels clearly
                        vermilion (the stroke numbers and 添削's marks),
                        dark ones (ink), and the rest that are not white
                        (the faint model, soft ink edges); with --sheet,
                        only within the white sheet a view shows on its
                        surround (the box of the white pixels), so that
                        neither the surround nor the scroll bars count
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from image_tool import read_ppm  # noqa: E402


def main(argv):
    width, height, pixels = read_ppm(argv[1])
    left, top, right, bottom = 0, 0, width, height
    if "--sheet" in argv[2:]:
        white = [i // 3 for i in range(0, width * height * 3, 3)
                 if pixels[i] == pixels[i + 1] == pixels[i + 2] == 255]
        if not white:
            print("shu 0 dark 0 grey 0")
            return
        xs = [i % width for i in white]
        left, right = min(xs), max(xs) + 1
        top, bottom = white[0] // width, white[-1] // width + 1
    shu = dark = grey = 0
    for y in range(top, bottom):
        for x in range(left, right):
            i = (y * width + x) * 3
            r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
            if r > 170 and g < 110 and b < 90:
                shu += 1
            elif r < 100 and g < 100 and b < 100:
                dark += 1
            elif (r, g, b) != (255, 255, 255):
                grey += 1
    print("shu", shu, "dark", dark, "grey", grey)


if __name__ == "__main__":
    main(sys.argv)
