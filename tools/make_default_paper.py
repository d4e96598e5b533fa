#!/usr/bin/env python3
"""Writes resources/default_paper.rtext: the one paper the program has until
paper libraries exist, a 128 x 128 grey map named "Basic Paper".

The grain is three octaves of value noise over wrapping lattices (8, 16 and
32 cells across, weights 4:2:1, seed 1997), smoothed with a cosine blend
between lattice points and stretched to grey values 40..215, so that it tiles
without a seam. The header holds its five 16-bit fields big-endian and its
three 32-bit fields little-endian, as paper resources are stored.
"""
import math
import random
import struct
from pathlib import Path

SIZE = 128


def octave(rng, cells):
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    step = SIZE / cells
    out = []
    for y in range(SIZE):
        row = []
        fy, iy = math.modf(y / step)
        iy = int(iy)
        wy = (1 - math.cos(fy * math.pi)) / 2
        for x in range(SIZE):
            fx, ix = math.modf(x / step)
            ix = int(ix)
            wx = (1 - math.cos(fx * math.pi)) / 2
            a = lattice[iy % cells][ix % cells]
            b = lattice[iy % cells][(ix + 1) % cells]
            c = lattice[(iy + 1) % cells][ix % cells]
            d = lattice[(iy + 1) % cells][(ix + 1) % cells]
            top = a + (b - a) * wx
            bottom = c + (d - c) * wx
            row.append(top + (bottom - top) * wy)
        out.append(row)
    return out


def main():
    rng = random.Random(1997)
    layers = [(octave(rng, cells), weight) for cells, weight in ((8, 4), (16, 2), (32, 1))]
    values = [[sum(layer[y][x] * w for layer, w in layers) for x in range(SIZE)] for y in range(SIZE)]
    lo = min(min(r) for r in values)
    hi = max(max(r) for r in values)
    grey = bytes(int(round(40 + (v - lo) / (hi - lo) * 175)) for r in values for v in r)
    header = struct.pack(">5H", 2, SIZE, SIZE, 0, 1) + struct.pack("<3I", 0x480000, 0, 22)
    data = header + grey
    lines = [
        "# The default paper, compiled into \"Lumarti8 Papers.pap\". Made by",
        "# tools/make_default_paper.py, which says how the grain was made: edit and",
        "# run the script rather than this file.",
        "resource 'QWPG' 128 \"Basic Paper\" {",
        "    hex {",
    ]
    for i in range(0, len(data), 32):
        lines.append("        " + data[i:i + 32].hex().upper())
    lines += ["    }", "}"]
    Path(__file__).resolve().parent.parent.joinpath("resources", "default_paper.rtext").write_text(
        "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
