#!/usr/bin/env python3
"""Writes the resource source of the bristle pattern, 'PST2' 1.

The static-bristle dab and the bristle engines repeat one cell of bristles
over the brush. The cell is the unit square; each bristle has a position x, y
in it and a weight w, whose square root is the bristle's thickness in cell
units. Both users read the thickness only through the mean of sqrt(w): the
bristle engines take feature size / mean sqrt(w) pixels per cell, the
static-bristle dab gives its bristles a radius of factor x mean sqrt(w) cells.

The points here are our own: a jittered 16 x 16 grid, each bristle moved by
up to 0.4 of a grid step from the centre of its grid square, so the bristles
cover the cell evenly without lining up. The raw weights lie between 0.25 and
1.0 and are then scaled so that the mean of sqrt(w) is one grid step (1/16):
a bristle is as thick as the bristles are apart, so the feature size of the
bristle engines and the speckle scale of the static-bristle dab are both the
bristle spacing in pixels. The numbers come from a small linear congruential
generator with a fixed seed, so the source is the same on every run.

Layout (big-endian): count (16-bit), then count records of three unsigned
32-bit fractions x, y, w scaled by 2^-32.

Usage: tools/make_bristle_points.py > resources/program/bristle_points.rtext
The source is generated once and checked in: regenerating must not change it.
"""

import math

GRID = 16
JITTER = 0.4
LEAST_WEIGHT = 0.25
SEED = 20261218


class Lcg:
    """The 64-bit generator of Knuth's MMIX, top 32 bits as a fraction."""

    def __init__(self, seed):
        self.state = seed

    def fraction(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.state >> 32) / float(1 << 32)


def to_fraction32(value):
    return min(int(value * (1 << 32)), (1 << 32) - 1)


def bristles():
    rng = Lcg(SEED)
    raw = []
    for row in range(GRID):
        for column in range(GRID):
            x = (column + 0.5 + (rng.fraction() * 2 - 1) * JITTER) / GRID
            y = (row + 0.5 + (rng.fraction() * 2 - 1) * JITTER) / GRID
            w = LEAST_WEIGHT + (1 - LEAST_WEIGHT) * rng.fraction()
            raw.append((x, y, w))
    # sqrt(w) scales by sqrt(scale): the mean of sqrt(w) becomes 1 / GRID.
    mean_root = sum(math.sqrt(w) for _, _, w in raw) / len(raw)
    scale = (1.0 / (GRID * mean_root)) ** 2
    return [(to_fraction32(x), to_fraction32(y), to_fraction32(w * scale)) for x, y, w in raw]


def main():
    points = bristles()
    print("# Lumarti8: the bristle pattern of the static-bristle dab, compiled into")
    print("# Lumarti8.rsr. Made by tools/make_bristle_points.py, which says where the")
    print("# points come from: edit and run the script rather than this file.")
    print("")
    print("# count, then x, y and w of each bristle as fractions of 2^32.")
    print("resource 'PST2' 1 {")
    print("    int16 %d" % len(points))
    for x, y, w in points:
        print("    int32 0x%08X int32 0x%08X int32 0x%08X" % (x, y, w))
    print("}")


if __name__ == "__main__":
    main()
