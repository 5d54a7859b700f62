#!/usr/bin/env python3
"""Writes the seed corpus of the BMP fuzzer: one small file per reader feature.

Run from anywhere: python3 tests/fuzz/make_bmp_corpus.py
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "bmp")


def info_header(width, height, bits, compression=0, colors=0, size=40, image=0):
    head = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, image, 0, 0,
                       colors, 0)
    return head + bytes(size - 40)


def bmp(header, table, pixels):
    offset = 14 + len(header) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + table + pixels


def palette(n):
    return b"".join(struct.pack("<BBBB", 40 * i % 256, 90 * i % 256, (200 - 10 * i) % 256, 0)
                    for i in range(n))


def rows(width, height, bits):
    stride = (width * bits + 31) // 32 * 4
    return bytes((x * 7 + y * 13) % 256 for y in range(height) for x in range(stride))


def masks(*values):
    return struct.pack("<" + "I" * len(values), *values)


FILES = {
    "1bpp.bmp": bmp(info_header(9, 3, 1, colors=2), palette(2), rows(9, 3, 1)),
    "4bpp_short_palette.bmp": bmp(info_header(5, 3, 4, colors=5), palette(5), rows(5, 3, 4)),
    "8bpp.bmp": bmp(info_header(3, 2, 8), palette(256), rows(3, 2, 8)),
    "rle8.bmp": bmp(info_header(6, 4, 8, 1, colors=4), palette(4),
                    bytes([3, 1, 0, 3, 1, 2, 3, 0, 0, 0, 2, 1, 1, 2, 2, 3, 0, 0, 0, 1])),
    "rle4.bmp": bmp(info_header(7, 3, 4, 2, colors=4), palette(4),
                    bytes([5, 0x12, 0, 0, 0, 5, 0x01, 0x23, 0x10, 0, 0, 2, 2, 1, 3, 0x33, 0, 1])),
    "16bpp_555.bmp": bmp(info_header(3, 2, 16), b"", rows(3, 2, 16)),
    "16bpp_565.bmp": bmp(info_header(3, 2, 16, 3), masks(0xF800, 0x07E0, 0x001F), rows(3, 2, 16)),
    "24bpp.bmp": bmp(info_header(5, 2, 24), b"", rows(5, 2, 24)),
    "32bpp.bmp": bmp(info_header(3, 2, 32), b"", rows(3, 2, 32)),
    "32bpp_bitfields.bmp": bmp(info_header(3, 2, 32, 3), masks(0xFF000000, 0xFF0000, 0xFF00),
                               rows(3, 2, 32)),
    "os2_core.bmp": bmp(struct.pack("<IHHHH", 12, 3, 2, 1, 8),
                        b"".join(palette(256)[i:i + 3] for i in range(0, 1024, 4)),
                        rows(3, 2, 8)),
    "v4_565.bmp": bmp(info_header(3, 2, 16, 3, size=108)[:40] + masks(0xF800, 0x07E0, 0x1F, 0)
                      + bytes(52), b"", rows(3, 2, 16)),
    "v5_top_down.bmp": bmp(info_header(4, -3, 24, size=124), b"", rows(4, 3, 24)),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
