#!/usr/bin/env python3
"""Writes resources/program/layer_row_pictures.rtext: the small pictures of
the Layers palette's rows as 'PIKT' resources (the frame big-endian, then
blue, green, red and transparency bytes a pixel, 0 opaque, 255 clear).

- 128, 129: the eye of a shown and of a hidden row (12 x 14);
- 130: the lock (12 x 10);
- 131 to 143: the type pictures of small rows (14 x 14): image, water
  colour, liquid ink, plug-in, text, shape, layer mask, an image with a
  pending transform, an image with compositing method 1, an image inside an
  image, a closed and an open group.

Shapes are drawn from simple predicates with 4 x 4 supersampling, so that
the transparency holds the coverage. The output is committed; run the
script after editing it rather than editing the output.
"""
import math
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources" / "program" / "layer_row_pictures.rtext"
SS = 4

INK = (40, 40, 44)
GREY = (150, 150, 156)
SKY = (96, 156, 220)
HILL = (70, 150, 70)
WATER = (40, 120, 220)
GOLD = (200, 160, 40)
PURPLE = (130, 80, 180)
ORANGE = (230, 120, 40)
WHITE = (250, 250, 250)


def inside_rect(x, y, l, t, r, b):
    return l <= x < r and t <= y < b


def frame(x, y, l, t, r, b, w=1.0):
    return inside_rect(x, y, l, t, r, b) and not inside_rect(x, y, l + w, t + w, r - w, b - w)


def disc(x, y, cx, cy, radius):
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ring(x, y, cx, cy, outer, inner):
    d = (x - cx) ** 2 + (y - cy) ** 2
    return inner * inner <= d <= outer * outer


def triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def drop(x, y, cx, top, radius):
    """A drop: a disc with a point above it."""
    cy = top + 2.2 * radius
    if disc(x, y, cx, cy, radius):
        return True
    return triangle(x, y, (cx, top), (cx - radius * 0.92, cy - radius * 0.4), (cx + radius * 0.92, cy - radius * 0.4))


def landscape(x, y, l, t, r, b):
    """A framed picture: sky, a hill, a dark frame."""
    if frame(x, y, l, t, r, b):
        return INK
    if not inside_rect(x, y, l, t, r, b):
        return None
    cx, cy = (l + r) * 0.55, b + (r - l) * 0.25
    if disc(x, y, cx, cy, (r - l) * 0.55):
        return HILL
    return SKY


def paint(height, width, shade):
    """shade(x, y) -> colour or None; returns the pixels with coverage."""
    pixels = []
    for row in range(height):
        for col in range(width):
            hits = {}
            for sy in range(SS):
                for sx in range(SS):
                    c = shade(col + (sx + 0.5) / SS, row + (sy + 0.5) / SS)
                    if c is not None:
                        hits[c] = hits.get(c, 0) + 1
            total = sum(hits.values())
            if total == 0:
                pixels.append((0, 0, 0, 255))
                continue
            r = sum(c[0] * n for c, n in hits.items()) // total
            g = sum(c[1] * n for c, n in hits.items()) // total
            b = sum(c[2] * n for c, n in hits.items()) // total
            pixels.append((r, g, b, 255 - round(255 * total / (SS * SS))))
    return pixels


def eye_open(x, y):
    cx, cy = 7.0, 6.0
    lid = abs(y - cy) <= 4.2 * (1 - ((x - cx) / 6.6) ** 2) if abs(x - cx) < 6.6 else False
    if disc(x, y, cx, cy, 1.6):
        return INK
    if ring(x, y, cx, cy, 3.2, 1.6):
        return SKY
    if lid:
        inner = abs(y - cy) <= 3.0 * (1 - ((x - cx) / 5.4) ** 2) if abs(x - cx) < 5.4 else False
        return WHITE if inner else INK
    return None


def eye_closed(x, y):
    cx, cy = 7.0, 6.0
    if abs(x - cx) < 6.0:
        curve = cy + 2.0 * (1 - ((x - cx) / 6.0) ** 2)
        if abs(y - curve) <= 0.7:
            return GREY
    return None


def lock(x, y):
    if inside_rect(x, y, 0.5, 5.5, 9.5, 11.5):
        return INK if not inside_rect(x, y, 4.2, 7.5, 5.8, 10) else GOLD
    if ring(x, y, 5.0, 5.5, 3.6, 2.3) and y <= 5.5:
        return GOLD
    if (inside_rect(x, y, 1.4, 5.0, 2.7, 6.0) or inside_rect(x, y, 7.3, 5.0, 8.6, 6.0)):
        return GOLD
    return None


def image(x, y):
    return landscape(x, y, 1, 2, 13, 12)


def watercolor(x, y):
    return WATER if drop(x, y, 7.0, 1.0, 4.2) else None


def liquid_ink(x, y):
    return INK if drop(x, y, 7.0, 1.0, 4.2) else None


def plugin(x, y):
    if inside_rect(x, y, 5.8, 2.5, 8.2, 11.5) or inside_rect(x, y, 2.5, 5.8, 11.5, 8.2):
        return WHITE
    if inside_rect(x, y, 1, 1, 13, 13):
        return PURPLE
    return None


def text(x, y):
    if inside_rect(x, y, 2, 1.5, 12, 4) or inside_rect(x, y, 5.8, 1.5, 8.2, 12.5):
        return INK
    if inside_rect(x, y, 4.5, 10.5, 9.5, 12.5):
        return INK
    return None


def shape(x, y):
    a, b, c = (7.0, 1.0), (13.0, 12.5), (1.0, 12.5)
    if triangle(x, y, a, b, c):
        return ORANGE
    return None


def layer_mask(x, y):
    if frame(x, y, 1, 1, 13, 13):
        return INK
    if inside_rect(x, y, 2, 2, 12, 12):
        return INK if x < 7 else WHITE
    return None


def transformed(x, y):
    c = landscape(x, y, 1, 4, 10, 13)
    if c is not None:
        return c
    # An arrow from the corner: a pending transform.
    if abs((x - 10) - (4 - y)) <= 0.8 and 9 <= x <= 13:
        return INK
    if triangle(x, y, (13.5, 0.5), (10.0, 0.8), (13.2, 4.0)):
        return INK
    return None


def method_one(x, y):
    if frame(x, y, 1, 2, 13, 12):
        return INK
    if inside_rect(x, y, 1, 2, 13, 12):
        return GREY if (int(x) + int(y)) % 2 == 0 else WHITE
    return None


def nested(x, y):
    c = landscape(x, y, 4, 5, 13, 13)
    if c is not None:
        return c
    if frame(x, y, 1, 1, 10, 9):
        return INK
    if inside_rect(x, y, 1, 1, 10, 9):
        return SKY
    return None


def group_closed(x, y):
    return INK if triangle(x, y, (4.0, 2.0), (11.5, 7.0), (4.0, 12.0)) else None


def group_open(x, y):
    return INK if triangle(x, y, (2.0, 4.0), (12.0, 4.0), (7.0, 11.5)) else None


PICTURES = [
    (128, "Row shown", 12, 14, eye_open),
    (129, "Row hidden", 12, 14, eye_closed),
    (130, "Row locked", 12, 10, lock),
    (131, "Image layer", 14, 14, image),
    (132, "Watercolor layer", 14, 14, watercolor),
    (133, "Liquid ink layer", 14, 14, liquid_ink),
    (135, "Plug-in layer", 14, 14, plugin),
    (136, "Text layer", 14, 14, text),
    (137, "Shape layer", 14, 14, shape),
    (138, "Layer mask", 14, 14, layer_mask),
    (139, "Image layer with a pending transform", 14, 14, transformed),
    (140, "Image layer, second method", 14, 14, method_one),
    (141, "Image layer inside an image layer", 14, 14, nested),
    (142, "Closed group", 14, 14, group_closed),
    (143, "Open group", 14, 14, group_open),
]


def resource(pid, name, height, width, shade):
    pixels = paint(height, width, shade)
    lines = [f"resource 'PIKT' {pid} \"{name}\" {{", f"    int16 0 int16 0 int16 {height} int16 {width}"]
    for row in range(height):
        row_bytes = "".join(f"{b:02X}{g:02X}{r:02X}{t:02X}" for r, g, b, t in pixels[row * width:(row + 1) * width])
        lines.append(f"    hex {{ {row_bytes} }}")
    lines.append("}")
    return "\n".join(lines)


def main():
    parts = ["# The Layers palette's row pictures, made by tools/make_layer_row_pictures.py:",
             "# the eye boxes (128, 129), the lock (130) and the type pictures of small",
             "# rows (131 to 143). Each is the frame, then blue, green, red and",
             "# transparency bytes a pixel."]
    for picture in PICTURES:
        parts.append(resource(*picture))
    OUT.write_text("\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
