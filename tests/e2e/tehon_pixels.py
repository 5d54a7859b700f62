#!/usr/bin/env python3
"""Counts of the written model's pixels on a screen grab or a saved sheet:

  tehon_pixels.py IMG   prints "shu N dark D grey G": pixels clearly
                        vermilion (the stroke numbers and 添削's marks),
                        dark ones (ink), and the rest that are not white
                        (the faint model, soft ink edges)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from image_tool import read_ppm  # noqa: E402


def main(argv):
    width, height, pixels = read_ppm(argv[1])
    shu = dark = grey = 0
    for i in range(0, width * height * 3, 3):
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
