#!/usr/bin/env python3
"""Writes resources/default_paper.rtext: the papers of "Lumarti8 Papers.pap",
each a 128 x 128 grey map that tiles without a seam, with its 30 x 30
thumbnail.

How each paper is made (every random choice from a generator of its own
seed, so one paper can change without the others):

- "Basic Paper": three octaves of value noise over wrapping lattices (8, 16
  and 32 cells across, weights 4:2:1, seed 1997), smoothed with a cosine
  blend between lattice points and stretched to grey values 40..215.
- "Fine Grain": the same noise over lattices of 32 and 64 cells (weights
  2:1, seed 2003), stretched to 60..200: a tight, even tooth.
- "Coarse Grain": lattices of 4 and 8 cells (weights 3:1, seed 2011) with a
  touch of the 32-cell octave, stretched to 30..225: a loose, cloudy tooth.
- "Laid Paper": close horizontal laid lines (a sine of period 4 rows), chain
  lines every 32 columns (a raised cosine 3 columns wide), over faint value
  noise (16 cells, seed 2017), stretched to 50..210.
- "Canvas Weave": a plain weave of threads 8 pixels wide: in each crossing
  the thread on top (alternating like a chequer board) shows a rounded
  profile along its length, plus faint noise (32 cells, seed 2027), 35..220.
- "Cold Press": cellular noise: the distance to the nearest of 48 random
  points on the wrapping square (seed 2039), minus a fifth of the distance
  to the second nearest, stretched to 45..215: rounded bumps.
- "Cross Hatch": two sets of diagonal lines (period 16 along both
  diagonals, so they wrap on 128), each a raised cosine, over value noise
  (16 cells, seed 2053), 40..215.
- "Sandpaper": white noise (seed 2063) smoothed once with a wrapping 3 x 3
  box and stretched to 20..235: a sharp, dense tooth.

Each paper is stored as the libraries store it: its five 16-bit header
fields big-endian, its three 32-bit fields little-endian, then the rows.
Each thumbnail ('QWPI', the paper's id and name) is the paper's top-left
30 x 30 pixels (repeated where the paper is smaller) as grey pixels
g x 0x01010101, in the pixel-map form the program itself writes and reads
its thumbnails in: the bounds (top, left, bottom, right) as 16-bit values in
the machine's order (little-endian: the resource layer hands typed data
through as stored), then the pixels as 32-bit words (the same in either
order, every byte being g). Since they equal what the program would draw,
opening the library leaves them as they are.
"""
import math
import random
import struct
from pathlib import Path

SIZE = 128
THUMB = 30


def value_noise(rng, cells):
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


def mix(layers):
    return [[sum(layer[y][x] * w for layer, w in layers) for x in range(SIZE)] for y in range(SIZE)]


def stretch(values, lo_grey, hi_grey):
    lo = min(min(r) for r in values)
    hi = max(max(r) for r in values)
    return bytes(int(round(lo_grey + (v - lo) / (hi - lo) * (hi_grey - lo_grey))) for r in values for v in r)


def basic_paper():
    rng = random.Random(1997)
    layers = [(value_noise(rng, cells), weight) for cells, weight in ((8, 4), (16, 2), (32, 1))]
    return stretch(mix(layers), 40, 215)


def fine_grain():
    rng = random.Random(2003)
    layers = [(value_noise(rng, cells), weight) for cells, weight in ((32, 2), (64, 1))]
    return stretch(mix(layers), 60, 200)


def coarse_grain():
    rng = random.Random(2011)
    layers = [(value_noise(rng, cells), weight) for cells, weight in ((4, 3), (8, 1), (32, 0.3))]
    return stretch(mix(layers), 30, 225)


def laid_paper():
    noise = value_noise(random.Random(2017), 16)
    values = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            laid = math.sin(2 * math.pi * y / 4)
            d = min(x % 32, 32 - x % 32)
            chain = (1 + math.cos(math.pi * d / 3)) / 2 if d < 3 else 0
            row.append(laid * 0.6 + chain * 1.5 + noise[y][x] * 0.8)
        values.append(row)
    return stretch(values, 50, 210)


def canvas_weave():
    noise = value_noise(random.Random(2027), 32)
    width = 8
    values = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            cx, cy = x // width, y // width
            fx, fy = (x % width + 0.5) / width, (y % width + 0.5) / width
            if (cx + cy) % 2 == 0:
                # The warp thread on top: rounded across it (x), a dip at its ends.
                profile = math.sin(math.pi * fx) * (0.7 + 0.3 * math.sin(math.pi * fy))
            else:
                profile = math.sin(math.pi * fy) * (0.7 + 0.3 * math.sin(math.pi * fx))
            row.append(profile + noise[y][x] * 0.3)
        values.append(row)
    return stretch(values, 35, 220)


def cold_press():
    rng = random.Random(2039)
    points = [(rng.random() * SIZE, rng.random() * SIZE) for _ in range(48)]
    values = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            ds = []
            for px, py in points:
                dx = abs(x - px)
                dy = abs(y - py)
                dx = min(dx, SIZE - dx)
                dy = min(dy, SIZE - dy)
                ds.append(math.hypot(dx, dy))
            ds.sort()
            row.append(-(ds[0] - ds[1] / 5))
        values.append(row)
    return stretch(values, 45, 215)


def cross_hatch():
    noise = value_noise(random.Random(2053), 16)
    values = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            a = (x + y) % 16
            b = (x - y) % 16
            la = (1 + math.cos(2 * math.pi * a / 16)) / 2
            lb = (1 + math.cos(2 * math.pi * b / 16)) / 2
            row.append(la ** 3 + lb ** 3 + noise[y][x] * 0.5)
        values.append(row)
    return stretch(values, 40, 215)


def sandpaper():
    rng = random.Random(2063)
    raw = [[rng.random() for _ in range(SIZE)] for _ in range(SIZE)]
    values = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            row.append(sum(raw[(y + dy) % SIZE][(x + dx) % SIZE] for dy in (-1, 0, 1) for dx in (-1, 0, 1)))
        values.append(row)
    return stretch(values, 20, 235)


PAPERS = [
    (128, "Basic Paper", basic_paper),
    (129, "Fine Grain", fine_grain),
    (130, "Coarse Grain", coarse_grain),
    (131, "Laid Paper", laid_paper),
    (132, "Canvas Weave", canvas_weave),
    (133, "Cold Press", cold_press),
    (134, "Cross Hatch", cross_hatch),
    (135, "Sandpaper", sandpaper),
]


def hex_block(data):
    return ["        " + data[i:i + 32].hex().upper() for i in range(0, len(data), 32)]


def main():
    lines = [
        "# The papers of \"Lumarti8 Papers.pap\" and their thumbnails. Made by",
        "# tools/make_default_paper.py, which says how each paper was made: edit and",
        "# run the script rather than this file.",
    ]
    thumbs = []
    for rid, name, make in PAPERS:
        grey = make()
        header = struct.pack(">5H", 2, SIZE, SIZE, 0, 1) + struct.pack("<3I", 0x480000, 0, 22)
        lines += ["resource 'QWPG' %d \"%s\" {" % (rid, name), "    hex {"]
        lines += hex_block(header + grey)
        lines += ["    }", "}"]
        thumb = struct.pack("<4h", 0, 0, THUMB, THUMB)
        for y in range(THUMB):
            for x in range(THUMB):
                g = grey[(y % SIZE) * SIZE + (x % SIZE)]
                thumb += bytes((g, g, g, g))
        thumbs.append((rid, name, thumb))
    for rid, name, thumb in thumbs:
        lines += ["resource 'QWPI' %d \"%s\" {" % (rid, name), "    hex {"]
        lines += hex_block(thumb)
        lines += ["    }", "}"]
    Path(__file__).resolve().parent.parent.joinpath("resources", "default_paper.rtext").write_text(
        "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
