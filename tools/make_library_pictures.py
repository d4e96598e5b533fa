#!/usr/bin/env python3
"""Writes the pictures of the shipped pattern, nozzle and portfolio libraries
as 32-bit BMP files (blue, green, red, alpha; rows bottom-up) into
resources/libraries/, where the manifests (*.txt) name them and the build
turns them into library files with tools/make_block_library.

Every picture is drawn here from plain geometry, with no randomness, so a
run gives the same bytes every time:

- patterns: "Bricks" 128 x 64 (two courses of 64 x 32 bricks, the second
  offset by half a brick, 3-pixel mortar), "Checks" 64 x 64 (8-pixel checks
  in two blues), "Waves" 130 wide x 250 high (bands along a sine of period
  125 rows, so it is shifted vertically by 125), "Scales" 96 x 48 (rows of
  half discs of radius 24, shifted horizontally by 48);
- nozzles: "Pebbles" 120 x 120, a grid of 3 columns x 4 rows of 40 x 30 items,
  each an ellipse shaded from one of twelve stone colours, transparent
  around it; "Leaves" 128 x 64, 4 columns x 2 rows of 32 x 32 items (rank 1:
  four angles, rank 2: green and autumn red);
- portfolio: "Sun" 100 x 100 (a disc with eight rays, transparent around),
  "Tall Tree" 40 wide x 100 high (a trunk and a crown), "Landscape" 250 x 130
  (sky, hills and a lake, opaque).

Transparent pixels are white with alpha 0. Run from the top of the tree:
    python3 tools/make_library_pictures.py
"""
import math
import struct
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources" / "libraries"
CLEAR = (255, 255, 255, 0)


class Picture:
    def __init__(self, w, h, fill=CLEAR):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, rgb, a=255):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = (rgb[0], rgb[1], rgb[2], a)

    def bmp(self):
        rows = b"".join(bytes(v for (r, g, b, a) in row for v in (b, g, r, a)) for row in reversed(self.px))
        header = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 32, 0, len(rows), 2835, 2835, 0, 0)
        return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)) + header + rows


def shade(rgb, f):
    return tuple(max(0, min(255, round(c * f))) for c in rgb)


def bricks():
    p = Picture(128, 64, (180, 176, 168, 255))
    for y in range(64):
        course, row = divmod(y, 32)
        offset = 32 if course else 0
        for x in range(128):
            col = (x + offset) % 64
            if row >= 3 and col >= 3:
                brick = ((x + offset) // 64 + course) % 3
                base = ((150, 62, 40), (165, 74, 48), (138, 56, 38))[brick]
                p.put(x, y, shade(base, 0.9 + 0.1 * math.sin(x * 0.7 + y * 1.3)))
    return p


def checks():
    p = Picture(64, 64)
    for y in range(64):
        for x in range(64):
            p.put(x, y, (40, 70, 150) if (x // 8 + y // 8) % 2 else (150, 185, 235))
    return p


def waves():
    p = Picture(130, 250)
    for y in range(250):
        for x in range(130):
            v = math.sin(2 * math.pi * (y + 18 * math.sin(2 * math.pi * x / 130)) / 125)
            t = (v + 1) / 2
            p.put(x, y, (round(20 + 60 * t), round(90 + 100 * t), round(140 + 100 * t)))
    return p


def scales():
    p = Picture(96, 48, (40, 110, 100, 255))
    for y in range(48):
        for x in range(96):
            for cx in (0, 48, 96):
                d = math.hypot(x - cx, y)
                if d <= 24:
                    t = d / 24
                    p.put(x, y, (round(60 + 120 * t), round(150 + 80 * t), round(120 + 60 * t)))
                    break
    return p


STONES = [(120, 110, 100), (150, 140, 120), (95, 90, 85), (170, 160, 150), (130, 100, 80), (110, 120, 125),
          (160, 130, 100), (85, 80, 90), (140, 135, 130), (175, 150, 120), (100, 105, 95), (125, 115, 130)]


def pebbles():
    p = Picture(120, 120)
    for i, stone in enumerate(STONES):
        col, row = i % 3, i // 3
        ox, oy = col * 40, row * 30
        rx, ry = 15 + i % 4, 10 + i % 3
        for y in range(30):
            for x in range(40):
                dx, dy = (x + 0.5 - 20) / rx, (y + 0.5 - 15) / ry
                d = dx * dx + dy * dy
                if d <= 1:
                    light = 1.15 - 0.35 * d - 0.15 * (dx + dy)
                    p.put(ox + x, oy + y, shade(stone, light))
    return p


def leaves():
    p = Picture(128, 64)
    colours = ((60, 140, 50), (190, 70, 30))
    for rank2, colour in enumerate(colours):
        for rank1 in range(4):
            angle = rank1 * math.pi / 4
            ox, oy = rank1 * 32, rank2 * 32
            ca, sa = math.cos(angle), math.sin(angle)
            for y in range(32):
                for x in range(32):
                    u, v = x + 0.5 - 16, y + 0.5 - 16
                    a, b = u * ca + v * sa, -u * sa + v * ca
                    if (a / 14) ** 2 + (b / 6) ** 2 <= 1:
                        vein = abs(b) < 0.8
                        p.put(ox + x, oy + y, shade(colour, 0.6 if vein else 1.0 - 0.02 * abs(a)))
    return p


def sun():
    p = Picture(100, 100)
    for y in range(100):
        for x in range(100):
            u, v = x + 0.5 - 50, y + 0.5 - 50
            d = math.hypot(u, v)
            if d <= 28:
                p.put(x, y, (255, round(200 + 40 * (1 - d / 28)), 40))
            elif d <= 48:
                ray = math.cos(8 * math.atan2(v, u))
                if ray > 1 - 0.5 * (48 - d) / 20:
                    p.put(x, y, (250, 170, 30))
    return p


def tall_tree():
    p = Picture(40, 100)
    for y in range(100):
        for x in range(40):
            u = x + 0.5 - 20
            if y >= 70 and abs(u) <= 4:
                p.put(x, y, (100, 70, 40))
            elif y < 74:
                half = 19 * (y + 1) / 74
                if abs(u) <= half:
                    p.put(x, y, shade((40, 120, 50), 0.8 + 0.3 * (u + half) / (2 * half + 1)))
    return p


def landscape():
    p = Picture(250, 130)
    for y in range(130):
        for x in range(250):
            hill = 70 + 18 * math.sin(x / 30) + 8 * math.sin(x / 11 + 1)
            if y >= 105:
                p.put(x, y, (50, 100 + (y - 105), 160))
            elif y >= hill:
                p.put(x, y, shade((70, 140, 60), 1.0 - (y - hill) / 120))
            else:
                t = y / 105
                p.put(x, y, (round(120 + 100 * t), round(170 + 60 * t), 245))
    return p


PICTURES = {
    "bricks.bmp": bricks, "checks.bmp": checks, "waves.bmp": waves, "scales.bmp": scales,
    "pebbles.bmp": pebbles, "leaves.bmp": leaves,
    "sun.bmp": sun, "tall_tree.bmp": tall_tree, "landscape.bmp": landscape,
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        (OUT / name).write_bytes(draw().bmp())


if __name__ == "__main__":
    main()
