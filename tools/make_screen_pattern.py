#!/usr/bin/env python3
"""Writes resources/program/screen_pattern.rtext: 'FSPG' 1, the screen
pattern Pop Art Fill repeats over the picture.

Pop Art Fill compares each pattern byte k with a pixel's source value j
(its luminance, 0 black to 255 white): the pixel takes the dark colour where
k x 1.04 + j falls below 245 and the light colour where it rises above, so
the bytes are thresholds. A classic halftone grows round dark dots out of
the light paper as the picture darkens: the darkest thresholds at the dots'
centres, the lightest half way between them.

How the pattern is made:

- A square tile of 24 x 24 pixels holds the dots of a lattice turned by 45
  degrees: one dot at each corner (the same dot, the tile repeating) and
  one at the centre, so that neighbouring dots are 17 pixels apart along
  the diagonals.
- Each pixel's distance to the nearest dot centre, measured across the
  tile's edges as it repeats (centres at pixel centres 0.5 in), orders the
  pixels; ties go by the angle around the centre, then by row and column,
  so that a dot grows round and evenly.
- The pixel of rank r of the n = 576 gets the byte r x 256 div n, so every
  threshold from 0 to 255 is used equally often and a flat area of
  luminance j comes out about j / 255 light.

The resource has the layout of the grey maps of the art materials, stored
big-endian: five 16-bit fields (kind 2, the width, the rows, 0, 1), three
32-bit fields (the resolution 72.0 in 16.16, 0, and 22, the offset of the
first row), then the rows of width bytes.

Usage: tools/make_screen_pattern.py > resources/program/screen_pattern.rtext
The source is generated once and checked in: regenerating must not change it.
"""

import math
import struct
import sys

SIZE = 24
CENTRES = [(0, 0), (0, SIZE), (SIZE, 0), (SIZE, SIZE), (SIZE / 2, SIZE / 2)]


def nearest(x, y):
    """The distance to the nearest dot centre and the angle around it."""
    px, py = x + 0.5, y + 0.5
    best = None
    for cx, cy in CENTRES:
        dx, dy = px - cx, py - cy
        d = math.hypot(dx, dy)
        if best is None or d < best[0] - 1e-9:
            best = (d, math.atan2(dy, dx))
    return best


def pattern():
    keys = []
    for y in range(SIZE):
        for x in range(SIZE):
            d, angle = nearest(x, y)
            keys.append((round(d, 9), round(angle, 9), y, x))
    order = sorted(keys)
    n = len(order)
    values = [[0] * SIZE for _ in range(SIZE)]
    for rank, (_, _, y, x) in enumerate(order):
        values[y][x] = rank * 256 // n
    return values


def main():
    rows = pattern()
    header = struct.pack(">5H3I", 2, SIZE, SIZE, 0, 1, 0x480000, 0, 22)
    data = header + bytes(v for row in rows for v in row)
    out = sys.stdout
    out.write("# Lumarti8: the screen pattern of Pop Art Fill, compiled into Lumarti8.rsr.\n")
    out.write("# Made by tools/make_screen_pattern.py, which says how: edit and run the\n")
    out.write("# script rather than this file.\n")
    out.write("resource 'FSPG' 1 \"screen pattern\" {\n    hex {\n")
    out.write("        " + data[:22].hex().upper() + "\n")
    for start in range(22, len(data), SIZE):
        out.write("        " + data[start : start + SIZE].hex().upper() + "\n")
    out.write("    }\n}\n")


if __name__ == "__main__":
    main()
