#!/usr/bin/env python3
"""The stroke data converter's pieces on small paths and SVGs of its own:
path commands, thinning, rounding, the kinds given by shape, and the strokes
of one file in their order."""

import importlib.util
import sys
import unittest
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "tools" / "kanjivg_strokes.py"
# The converter is a script, not a package: load it from its file.
_converter = importlib.util.spec_from_file_location("kanjivg_strokes", TOOL)
kv = importlib.util.module_from_spec(_converter)
_converter.loader.exec_module(kv)


def close(test, got, want):
    test.assertEqual(len(got), len(want), got)
    for (gx, gy), (wx, wy) in zip(got, want):
        test.assertAlmostEqual(gx, wx, places=6)
        test.assertAlmostEqual(gy, wy, places=6)


class Flatten(unittest.TestCase):
    def test_lines_absolute_relative_and_axis(self):
        cases = [
            ("M10,10L20,10", [(10, 10), (20, 10)]),
            ("M10,10l10,0l0,5", [(10, 10), (20, 10), (20, 15)]),
            ("M10,10 20,10", [(10, 10), (20, 10)]),  # pairs after a move are lines
            ("m10,10 5,5", [(10, 10), (15, 15)]),
            ("M10,10H30V40h-5v-5", [(10, 10), (30, 10), (30, 40), (25, 40), (25, 35)]),
            ("M1.5.5L2-3", [(1.5, 0.5), (2, -3)]),  # numbers run together
        ]
        for d, want in cases:
            with self.subTest(d=d):
                close(self, kv.flatten(d), want)

    def test_curves_end_where_they_should(self):
        pts = kv.flatten("M0,0c0,10,10,10,10,0")
        self.assertEqual(len(pts), 1 + kv.FLATTEN_STEPS)
        close(self, [pts[-1]], [(10, 0)])
        self.assertAlmostEqual(pts[kv.FLATTEN_STEPS // 2][1], 7.5)  # the bulge's top

    def test_smooth_curve_reflects_the_last_control(self):
        # The second curve's first control is (10,-10), the first's second
        # control (10,10) reflected: it bulges the other way.
        pts = kv.flatten("M0,0C0,10,10,10,10,0S20,-10,20,0")
        close(self, [pts[-1]], [(20, 0)])
        self.assertAlmostEqual(pts[kv.FLATTEN_STEPS + kv.FLATTEN_STEPS // 2][1], -7.5)
        relative = kv.flatten("M0,0c0,10,10,10,10,0s10,-10,10,0")
        close(self, relative, pts)

    def test_bad_paths_are_errors(self):
        for d in ["M0,0Q1,1,2,2", "M0,0L1", "0,0L1,1", "M0,0L1,1M5,5L6,6"]:
            with self.subTest(d=d), self.assertRaises(ValueError):
                kv.flatten(d)


class ThinAndRound(unittest.TestCase):
    def test_thinning_keeps_corners_only(self):
        straight = [(x, 0.1 * (x % 2)) for x in range(11)]
        self.assertEqual(kv.thin(straight), [(0, 0.0), (10, 0.0)])
        ell = [(0, 0), (5, 0), (10, 0), (10, 5), (10, 10)]
        self.assertEqual(kv.thin(ell), [(0, 0), (10, 0), (10, 10)])

    def test_half_units_clamped_and_never_one_point(self):
        self.assertEqual(kv.quantise([(0.26, 10.74), (200, -3)]), [(1, 21), (255, 0)])
        self.assertEqual(kv.quantise([(5, 5), (5.1, 5.1)]), [(10, 10), (10, 10)])


class KindByShape(unittest.TestCase):
    def test_kinds(self):
        cases = [
            ("a dot", [(50, 50), (55, 55)], "㇔"),
            ("flat", [(10, 50), (90, 48)], "㇐"),
            ("rising a little, as kana do", [(10, 50), (50, 45), (90, 35)], "㇐"),
            ("rising steeply", [(10, 90), (80, 30)], "㇀"),
            ("down", [(50, 10), (50, 90)], "㇑"),
            ("falling left", [(60, 10), (55, 50), (20, 90)], "㇒"),
            ("falling right", [(20, 20), (80, 80)], "㇏"),
            ("down with a hook", [(50, 10), (50, 85), (42, 80)], "㇚"),
            ("across, then down", [(10, 20), (80, 20), (80, 90)], "㇕"),
            ("down, then across", [(20, 10), (20, 80), (90, 80)], "㇗"),
            ("across, then falling left", [(10, 20), (80, 20), (40, 90)], "㇇"),
            ("across, down, hooked", [(10, 20), (80, 20), (80, 85), (72, 80)], "㇆"),
        ]
        for name, pts, kind in cases:
            with self.subTest(name):
                self.assertEqual(kv.kind_by_shape(pts), kind)


SVG = """<svg><g id="kvg:StrokePaths_030a2">
<path id="kvg:030a2-s2" kvg:type="㇑６" d="M50,10L50,90"/>
<path id="kvg:030a2-s1" d="M10,50L90,50"/>
<path id="kvg:other-s1" d="M0,0L1,1"/>
</g></svg>"""


class GlyphStrokes(unittest.TestCase):
    def test_in_order_with_kinds(self):
        strokes = kv.glyph_strokes(SVG, 0x30A2)
        self.assertEqual(strokes, [("㇐", [(20, 100), (180, 100)]), ("㇑", [(100, 20), (100, 180)])])

    def test_a_gap_in_the_numbers_is_an_error(self):
        with self.assertRaises(ValueError):
            kv.glyph_strokes(SVG.replace("-s1\" d=\"M10", "-s3\" d=\"M10"), 0x30A2)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
