#!/usr/bin/env python3
"""Writes the sixteen pictures of the Align dialog (resources/intl/align/,
'PICT' 133 to 148 in resources/intl/align.rtext): picture 133 + 4 x h + v
shows three layers lined up by the horizontal choice h (0 left, 1 centre,
2 right, 3 unchanged) and the vertical choice v (0 top, 1 centre, 2 bottom,
3 unchanged) inside a dotted frame, the rectangle that holds them all.

Each picture is a 24-bit BMP of 48 x 48. The output is committed; run the
script after editing it rather than editing the output.
"""
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent / "resources" / "intl"
SIZE = 48
FRAME = (4, 4, 44, 44)  # left, top, right, bottom
# The three layers as (width, height) and their unaligned places (left, top).
LAYERS = [((14, 10), (6, 8)), ((22, 8), (18, 22)), ((10, 14), (26, 28))]
COLOURS = [(200, 70, 60), (60, 120, 200), (70, 160, 80)]


def place(choice, low, high, size, unaligned):
    if choice == 0:
        return low
    if choice == 1:
        return low + (high - low - size) // 2
    if choice == 2:
        return high - size
    return unaligned


def picture(h, v):
    pixels = [[(255, 255, 255)] * SIZE for _ in range(SIZE)]
    left, top, right, bottom = FRAME
    for x in range(left, right):
        if x % 2 == 0:
            pixels[top][x] = pixels[bottom - 1][x] = (120, 120, 120)
    for y in range(top, bottom):
        if y % 2 == 0:
            pixels[y][left] = pixels[y][right - 1] = (120, 120, 120)
    for ((w, hgt), (ux, uy)), colour in zip(LAYERS, COLOURS):
        x0 = place(h, left + 1, right - 1, w, ux)
        y0 = place(v, top + 1, bottom - 1, hgt, uy)
        for y in range(y0, y0 + hgt):
            for x in range(x0, x0 + w):
                edge = y in (y0, y0 + hgt - 1) or x in (x0, x0 + w - 1)
                pixels[y][x] = (0, 0, 0) if edge else colour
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
    folder = ROOT / "align"
    folder.mkdir(exist_ok=True)
    lines = [
        "# The Align dialog's sixteen pictures: 133 + 4 x horizontal choice +",
        "# vertical choice (written by tools/make_align_pictures.py).",
    ]
    for h in range(4):
        for v in range(4):
            name = f"align_{h}{v}.bmp"
            (folder / name).write_bytes(bmp(picture(h, v)))
            lines.append(f"resource 'PICT' {133 + 4 * h + v} {{ bmp \"align/{name}\" }}")
    (ROOT / "align.rtext").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
