#!/usr/bin/env python3
"""Writes the eight pictures of the shape attributes dialog
(resources/intl/shape_styles/, listed in resources/intl/shape_styles.rtext):
'PICT' 6016 to 6018 the caps (butt, round, square) of a thick stroke ending
at a thin guide line, 6019 to 6021 the joins (miter, round, bevel) of a
thick corner, 6010 and 6011 the fill rules (nonzero, even-odd) of a star
drawn over itself: the nonzero star is filled inside, the even-odd one
leaves its centre empty.

Each picture is a 24-bit BMP of 24 x 24. The output is committed; run the
script after editing it rather than editing the output.
"""
import math
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent / "resources" / "intl"
SIZE = 24
WHITE = (255, 255, 255)
INK = (40, 40, 40)
FILL = (90, 120, 200)
GUIDE = (220, 60, 60)


def blank():
    return [[WHITE] * SIZE for _ in range(SIZE)]


def inside_segment(px, py, x0, y0, x1, y1, half):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
    cx, cy = x0 + t * dx, y0 + t * dy
    return (px - cx) ** 2 + (py - cy) ** 2 <= half * half


def cap(kind):
    pixels = blank()
    half = 4.0
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            body = 2 <= px <= 15 and abs(py - 12) <= half
            if kind == 1:
                body = body or (px - 15) ** 2 + (py - 12) ** 2 <= half * half
            if kind == 2:
                body = body or (15 <= px <= 15 + half and abs(py - 12) <= half)
            if body:
                pixels[y][x] = INK
    for y in range(3, 21):
        pixels[y][15] = GUIDE
    return pixels


def join(kind):
    pixels = blank()
    half = 3.5
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            arm = (3 <= px <= 16 and abs(py - 6) <= half) or (6 <= py <= 20 and abs(px - 16) <= half)
            if kind == 0:
                arm = arm or (16 <= px <= 16 + half and 6 - half <= py <= 6)
            elif kind == 1:
                arm = arm or (px - 16) ** 2 + (py - 6) ** 2 <= half * half
            else:
                arm = arm or (px >= 16 and py <= 6 and (px - 16) + (6 - py) <= half)
            if arm:
                pixels[y][x] = INK
    return pixels


def star_points():
    centre, radius = 12.0, 10.5
    points = []
    for i in range(5):
        angle = -math.pi / 2 + i * 4 * math.pi / 5
        points.append((centre + radius * math.cos(angle), centre + radius * math.sin(angle)))
    return points


def winding(px, py, points):
    total = 0
    for i, (x0, y0) in enumerate(points):
        x1, y1 = points[(i + 1) % len(points)]
        if (y0 <= py < y1) or (y1 <= py < y0):
            cross = x0 + (py - y0) * (x1 - x0) / (y1 - y0)
            if cross > px:
                total += 1 if y1 > y0 else -1
    return total


def rule(even_odd):
    pixels = blank()
    points = star_points()
    for y in range(SIZE):
        for x in range(SIZE):
            w = winding(x + 0.5, y + 0.5, points)
            filled = (w % 2 != 0) if even_odd else w != 0
            if filled:
                pixels[y][x] = FILL
    for i, (x0, y0) in enumerate(points):
        x1, y1 = points[(i + 1) % len(points)]
        for step in range(64):
            t = step / 63
            pixels[int(y0 + t * (y1 - y0))][int(x0 + t * (x1 - x0))] = INK
    return pixels


def bmp(pixels):
    rows = b""
    for row in reversed(pixels):
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        rows += line + b"\0" * ((4 - len(line) % 4) % 4)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows


def main():
    folder = ROOT / "shape_styles"
    folder.mkdir(exist_ok=True)
    pictures = [(6016 + i, f"cap_{i}.bmp", cap(i)) for i in range(3)]
    pictures += [(6019 + i, f"join_{i}.bmp", join(i)) for i in range(3)]
    pictures += [(6010 + i, f"rule_{i}.bmp", rule(i == 1)) for i in range(2)]
    lines = [
        "# The shape attributes dialog's pictures: caps 6016 to 6018, joins 6019 to",
        "# 6021, fill rules 6010 and 6011 (written by tools/make_shape_style_pictures.py).",
    ]
    for number, name, pixels in sorted(pictures):
        (folder / name).write_bytes(bmp(pixels))
        lines.append(f"resource 'PICT' {number} {{ bmp \"shape_styles/{name}\" }}")
    (ROOT / "shape_styles.rtext").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
