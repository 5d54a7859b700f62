#!/usr/bin/env python3
"""Writes COUNT random ink-brush scripts (from SEED) into OUTDIR as
ink-NNN.txt: brush sizes, densities, sweeps on and off, strokes at paces from
a crawl to a fling, with and without pen pressure, released moving or after
a rest, some of the pens leaning and turning as they go (from a second
random stream, so the scripts without angles stay as they were). The same
seed writes the same scripts.

    ink_scripts.py SEED COUNT OUTDIR
"""
import math
import os
import random
import sys


def script(rng, angles_rng):
    lines = ["brush sumi", "size 320 240",
             "ComboBox1Change %d" % rng.randrange(5),
             "density %d" % rng.choice([10, 30, 60, 100, rng.randint(10, 100)]),
             "hane %s" % rng.choice(["on", "off"])]
    t = 1000
    pen = rng.random() < 0.5
    leaning = pen and angles_rng.random() < 0.5
    lean = [angles_rng.uniform(-60, 60), angles_rng.uniform(-60, 60),
            angles_rng.uniform(-180, 180)]
    for _ in range(rng.randint(1, 4)):
        x, y = rng.uniform(20, 300), rng.uniform(20, 220)
        heading = rng.uniform(0, 6.2832)
        speed = rng.choice([0.2, 1, 3, 8, 20])  # px per ms
        def at(kind):
            p = " p=%.3f" % rng.uniform(0.02, 1) if pen else ""
            if leaning:
                for i, limit in enumerate([60, 60, 180]):
                    lean[i] = min(max(lean[i] + angles_rng.uniform(-3, 3), -limit), limit)
                p += " tx=%.1f ty=%.1f r=%.1f" % tuple(lean)
            return "%s %d %d @%d%s" % (kind, round(x), round(y), t, p)
        lines.append(at("down"))
        for _ in range(rng.randint(2, 60)):
            gap = rng.choice([1, 4, 8, 8, 8, 16, 33])
            t += gap
            heading += rng.uniform(-0.4, 0.4)
            step = speed * gap * rng.uniform(0.5, 1.5)
            x = min(max(x + step * math.cos(heading), -40), 360)
            y = min(max(y + step * math.sin(heading), -40), 280)
            lines.append(at("move"))
        t += rng.choice([8, 8, 150])  # released moving, or after a rest (とめ)
        lines.append(at("up"))
        t += rng.randint(100, 600)
    return "\n".join(lines) + "\n"


def main():
    seed, count, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng, angles_rng = random.Random(seed), random.Random(seed + 1)
    os.makedirs(out, exist_ok=True)
    for i in range(count):
        with open(os.path.join(out, "ink-%03d.txt" % i), "w") as f:
            f.write(script(rng, angles_rng))


if __name__ == "__main__":
    main()
