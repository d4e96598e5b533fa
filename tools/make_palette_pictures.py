#!/usr/bin/env python3
"""Writes the pictures of the compiled palettes as 32-bit BMP files with alpha
into resources/program/pictures/palettes/, where the palette sources name them.

- tool_NN.bmp: the toolbox pictogram of tool NN (1 to 25), 24 x 24 pixels:
  dark strokes and a few flat accent colours on a clear background, drawn
  from circles, rings, thick line segments and polygons with 4 x 4
  supersampling, so that edges are smooth and the alpha holds the coverage.
- background_0.bmp, background_1.bmp: the background patterns of the classic
  and the alternate look, 16 x 16 opaque tiles of a neutral grey with a faint
  diagonal weave (two greys one step apart), which tile without a seam.
- widget_1.bmp ... widget_3.bmp, widget_piece_4.bmp ... widget_piece_6.bmp:
  the pieces of a palette frame (a corner, a top and a side edge, and three
  title-strip pieces), flat greys.
- widget_4.bmp: the thumb of the narrow slider, 13 x 7, a raised grey lozenge.
- info_tl.bmp, info_br.bmp, info_hsv.bmp, info_rgb.bmp: the Info palette's
  16 x 16 panel icons: a dashed rectangle with its top-left or bottom-right
  corner marked, a ring of hues, and three overlapping red, green and blue
  discs.
- hue_ring.bmp: the colour palette's hue ring, 150 x 150: a band 14 pixels
  wide inside the picture's edge, each pixel the fully saturated colour of
  the hue the ring picks there (0 at the bottom, rising clockwise), through
  the program's own HLS conversion; clear elsewhere (the clear pixels take no
  click).
- color_triangle.bmp: the saturation-lightness triangle, 101 rows x 88
  columns: row y is opaque over its first w(y) + 1 pixels, w(y) = y x 87 / 50
  above the middle row and (100 - y) x 87 / 50 below, and clear beyond; the
  program paints the opaque pixels for the current hue.
- ring_marker.bmp, triangle_marker.bmp: the markers of the ring (11 x 11)
  and of the triangle (9 x 9), a black circle with a white one inside.
- swatch_size.bmp: the Swatches card's swatch-size button, 24 x 20 (its
  bounds): four squares of growing size in four colours, framed in the dark
  ink, in the middle of a clear picture.

The files are committed; run the script after editing it rather than editing
the pictures.
"""
import math
import struct
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources" / "program" / "pictures" / "palettes"
SIDE = 24
SS = 4  # supersampling per axis

INK = (48, 48, 52)
LIGHT = (250, 250, 250)
RED = (200, 56, 48)
BLUE = (52, 104, 196)
GOLD = (214, 160, 40)
GREEN = (60, 150, 80)
WOOD = (150, 96, 52)


class Canvas:
    """Straight-alpha RGBA pixels, painted over with coverage masks."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def paint(self, inside, colour):
        """Paints `colour` where the point predicate `inside(x, y)` holds,
        weighted by the share of the SS x SS samples of each pixel inside."""
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.over(x, y, colour, hits / (SS * SS))

    def over(self, x, y, colour, cover):
        r, g, b, a = self.px[y][x]
        a0 = a / 255.0
        out_a = cover + a0 * (1 - cover)
        mix = [(c * cover + d * a0 * (1 - cover)) / out_a for c, d in zip(colour, (r, g, b))]
        self.px[y][x] = (round(mix[0]), round(mix[1]), round(mix[2]), round(out_a * 255))

    def bmp(self):
        """A BITMAPINFOHEADER BMP, 32 bits a pixel (blue, green, red, alpha),
        rows bottom-up."""
        rows = b"".join(bytes(v for (r, g, b, a) in row for v in (b, g, r, a)) for row in reversed(self.px))
        header = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 32, 0, len(rows), 2835, 2835, 0, 0)
        return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)) + header + rows


# Shapes: predicates over points in pixel units.
def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width, start=None, end=None):
    """A ring, optionally only the arc from `start` to `end` degrees
    (counter-clockwise from 3 o'clock, screen y downwards)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        if start is None:
            return True
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360
    return inside


def ellipse_ring(cx, cy, rx, ry, width, dashed=False):
    def inside(x, y):
        nx, ny = (x - cx) / rx, (y - cy) / ry
        d = math.hypot(nx, ny)
        if d == 0 or abs(d - 1) * min(rx, ry) > width / 2:
            return False
        return not dashed or int((math.degrees(math.atan2(ny, nx)) % 360) // 30) % 2 == 0
    return inside


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
    return inside


def polyline(points, width):
    parts = [segment(*points[k], *points[k + 1], width) for k in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def polygon(points):
    def inside(x, y):
        hit = False
        for k in range(len(points)):
            (x0, y0), (x1, y1) = points[k - 1], points[k]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit
    return inside


def box(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def frame(left, top, right, bottom, width, dashed=False):
    def inside(x, y):
        if not (left - width / 2 <= x <= right + width / 2 and top - width / 2 <= y <= bottom + width / 2):
            return False
        on = min(abs(x - left), abs(x - right)) <= width / 2 or min(abs(y - top), abs(y - bottom)) <= width / 2
        return on and (not dashed or int((x + y) // 3) % 2 == 0)
    return inside


ARROW = [(5, 3), (5, 19), (9, 15), (12, 21), (14.5, 20), (11.5, 14), (17, 14)]


def arrow(c, filled=True):
    if filled:
        c.paint(polygon(ARROW), INK)
    else:
        c.paint(polygon(ARROW), LIGHT)
        c.paint(polyline(ARROW + [ARROW[0]], 1.2), INK)


def pen_nib(c, dx=0, dy=0):
    nib = [(12 + dx, 3 + dy), (18 + dx, 12 + dy), (15 + dx, 20 + dy), (9 + dx, 20 + dy), (6 + dx, 12 + dy)]
    c.paint(polygon(nib), INK)
    c.paint(segment(12 + dx, 7 + dy, 12 + dx, 14 + dy, 1.0), LIGHT)
    c.paint(disc(12 + dx, 14.5 + dy, 1.4), LIGHT)


def tool(number):
    c = Canvas(SIDE, SIDE)
    if number == 1:  # brush
        c.paint(segment(19, 4, 10, 13, 3.2), WOOD)
        c.paint(polygon([(10, 11), (13, 14), (9, 19), (4, 21), (6, 15)]), INK)
    elif number == 2:  # layer adjuster
        c.paint(box(10, 10, 21, 21), BLUE)
        arrow(c)
    elif number == 3:  # rectangular selection
        c.paint(frame(4, 5, 20, 19, 1.6, dashed=True), INK)
    elif number == 4:  # oval selection
        c.paint(ellipse_ring(12, 12, 9, 7, 1.6, dashed=True), INK)
    elif number == 5:  # lasso
        c.paint(ellipse_ring(13, 9, 8, 5.5, 1.6), INK)
        c.paint(polyline([(8, 13), (7, 17), (9, 21)], 1.6), INK)
    elif number == 6:  # magic wand
        c.paint(segment(5, 20, 15, 10, 2.6), INK)
        star = [(18 + 5 * math.cos(math.radians(90 + 36 * k)) * (1 if k % 2 == 0 else 0.45),
                 6 - 5 * math.sin(math.radians(90 + 36 * k)) * (1 if k % 2 == 0 else 0.45)) for k in range(10)]
        c.paint(polygon(star), GOLD)
    elif number == 7:  # crop
        c.paint(polyline([(7, 2), (7, 17), (22, 17)], 2.4), INK)
        c.paint(polyline([(2, 7), (17, 7), (17, 22)], 2.4), INK)
    elif number == 8:  # path adjuster
        arrow(c, filled=False)
        c.paint(box(15, 3, 20, 8), INK)
    elif number == 9:  # pen
        pen_nib(c)
    elif number == 10:  # quick curve
        c.paint(polyline([(3, 18), (6, 10), (10, 7), (14, 10), (17, 16), (21, 8)], 2.0), INK)
    elif number == 11:  # rectangle shape
        c.paint(box(4, 6, 20, 18), BLUE)
        c.paint(frame(4, 6, 20, 18, 1.4), INK)
    elif number == 12:  # oval shape
        c.paint(ellipse(12, 12, 9, 7), BLUE)
        c.paint(ellipse_ring(12, 12, 9, 7, 1.4), INK)
    elif number == 13:  # text
        c.paint(box(5, 4, 19, 7), INK)
        c.paint(box(10.5, 4, 13.5, 20), INK)
        c.paint(box(8, 18.5, 16, 20), INK)
    elif number == 14:  # shape selection
        arrow(c, filled=False)
    elif number == 15:  # shape marquee
        c.paint(frame(3, 3, 21, 21, 1.2, dashed=True), INK)
        c.paint(polygon([(p[0] * 0.7 + 4, p[1] * 0.7 + 4) for p in ARROW]), INK)
    elif number == 16:  # add point
        pen_nib(c, -3, 0)
        c.paint(box(15, 5, 22, 7), GREEN)
        c.paint(box(17.5, 2.5, 19.5, 9.5), GREEN)
    elif number == 17:  # remove point
        pen_nib(c, -3, 0)
        c.paint(box(15, 5, 22, 7), RED)
    elif number == 18:  # convert point
        c.paint(polyline([(3, 20), (12, 5), (21, 20)], 2.0), INK)
        c.paint(box(10, 3, 14, 7), LIGHT)
        c.paint(frame(10, 3, 14, 7, 1.2), INK)
    elif number == 19:  # dropper
        c.paint(segment(6, 18, 15, 9, 3.0), LIGHT)
        c.paint(polyline([(6, 18), (15, 9)], 1.2), INK)
        c.paint(segment(15, 9, 18, 6, 4.2), INK)
        c.paint(disc(19, 5, 2.6), INK)
        c.paint(disc(4.5, 19.5, 1.6), BLUE)
    elif number == 20:  # paint bucket
        c.paint(polygon([(4, 10), (12, 3), (19, 10), (11, 18)]), LIGHT)
        c.paint(polyline([(4, 10), (12, 3), (19, 10), (11, 18), (4, 10)], 1.6), INK)
        c.paint(polygon([(4, 10), (19, 10), (11, 18)]), BLUE)
        c.paint(ellipse(20, 18, 1.8, 3), BLUE)
    elif number == 21:  # magnifier
        c.paint(disc(10, 10, 6), LIGHT)
        c.paint(ring(10, 10, 6, 2.2), INK)
        c.paint(segment(14.5, 14.5, 20.5, 20.5, 3.2), INK)
    elif number == 22:  # grabber
        for fx, top in ((7, 6), (10.5, 4), (14, 5), (17.5, 8)):
            c.paint(segment(fx, top, fx, 14, 3.0), LIGHT)
        c.paint(polygon([(5.5, 12), (19, 12), (18, 18), (14, 21), (9, 21), (5.5, 16)]), LIGHT)
        for fx, top in ((7, 6), (10.5, 4), (14, 5), (17.5, 8)):
            c.paint(ring(fx, top, 1.5, 1.0, 0, 180), INK)
            c.paint(segment(fx - 1.5, top, fx - 1.5, 12, 1.0), INK)
            c.paint(segment(fx + 1.5, top, fx + 1.5, 12, 1.0), INK)
        c.paint(polyline([(5.5, 12), (5.5, 16), (9, 21), (14, 21), (18, 18), (19, 12)], 1.2), INK)
    elif number == 23:  # rotate page
        c.paint(ring(12, 12, 7.5, 2.2, 30, 330), INK)
        c.paint(polygon([(15.5, 1.5), (21.5, 8.5), (13, 9)]), INK)
    elif number == 24:  # perspective grid
        for bx in (2, 7.5, 12, 16.5, 22):
            c.paint(segment(12, 4, bx, 21, 1.1), INK)
        for y, half in ((9, 4), (14, 7), (20, 10)):
            c.paint(segment(12 - half, y, 12 + half, y, 1.1), INK)
    elif number == 25:  # point selection
        arrow(c)
        c.paint(box(15, 15, 21, 21), LIGHT)
        c.paint(frame(15, 15, 21, 21, 1.2), INK)
    return c


def background(base, other):
    c = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            c.px[y][x] = (*(other if (x + y) % 8 == 0 else base), 255)
    return c


def flat(w, h, top, bottom):
    c = Canvas(w, h)
    for y in range(h):
        t = y / max(1, h - 1)
        grey = round(top + (bottom - top) * t)
        for x in range(w):
            c.px[y][x] = (grey, grey, grey, 255)
    return c


def thumb():
    c = Canvas(13, 7)
    c.paint(polygon([(0.5, 3.5), (3.5, 0.5), (9.5, 0.5), (12.5, 3.5), (9.5, 6.5), (3.5, 6.5)]), (196, 196, 196))
    c.paint(polyline([(0.5, 3.5), (3.5, 0.5), (9.5, 0.5), (12.5, 3.5)], 1.0), (252, 252, 252))
    c.paint(polyline([(12.5, 3.5), (9.5, 6.5), (3.5, 6.5), (0.5, 3.5)], 1.0), (96, 96, 96))
    return c


def info_corner(top_left):
    c = Canvas(16, 16)
    c.paint(frame(3.5, 3.5, 12.5, 12.5, 1.0, dashed=True), INK)
    corner = [(1.5, 7.5), (1.5, 1.5), (7.5, 1.5)] if top_left else [(14.5, 8.5), (14.5, 14.5), (8.5, 14.5)]
    c.paint(polyline(corner, 2.0), RED)
    return c


def info_hues():
    c = Canvas(16, 16)
    for k in range(12):
        h = k / 12.0
        r, g, b = (max(0.0, min(1.0, abs((h * 6 + o) % 6 - 3) - 1)) for o in (0, 4, 2))
        c.paint(ring(8, 8, 5.5, 4.0, k * 30, k * 30 + 31), (round(r * 255), round(g * 255), round(b * 255)))
    return c


def info_channels():
    c = Canvas(16, 16)
    c.paint(disc(8, 5.5, 4.2), (220, 40, 40))
    c.paint(disc(5.3, 10.2, 4.2), (40, 170, 60))
    c.paint(disc(10.7, 10.2, 4.2), (50, 80, 220))
    return c


def hls_to_rgb(hue, saturation, lightness):
    """The program's packed-HLS conversion (raster/colour_spaces.cpp)."""
    if lightness <= 128:
        high = ((saturation + 256) * lightness) >> 8
    else:
        high = saturation + lightness - ((lightness * saturation) >> 8)
    low = 2 * lightness - high
    span = high - low
    ramp = 6 * span * hue // 255
    high, low = min(high, 255), min(low, 255)
    if hue < 43:
        rgb = (low + ramp, low, high)
    elif hue < 85:
        rgb = (high, low, low + 2 * span - ramp)
    elif hue < 128:
        rgb = (high, low + (hue - 85) * 6 * span // 256, low)
    elif hue < 171:
        rgb = (low + 4 * span - ramp, high, low)
    elif hue < 213:
        rgb = (low, high, low + ramp - 4 * span)
    else:
        rgb = (low, low + 6 * span - ramp, high)
    return tuple(min(v, 255) for v in rgb)


def ring_hue(dx, dy):
    """The hue the ring picks at (dx, dy) from its centre, y upward."""
    angle = math.atan2(dy, dx)
    if angle < 0:
        angle += 2 * math.pi
    f = int(angle / (2 * math.pi) * 65536)
    return (-((f + 128) >> 8) - 64) % 256


def hue_ring():
    c = Canvas(150, 150)
    for y in range(150):
        for x in range(150):
            d = math.hypot(x + 0.5 - 75, y + 0.5 - 75)
            if 61 <= d <= 75:
                c.px[y][x] = hls_to_rgb(ring_hue(x - 75, 75 - y), 255, 128) + (255,)
    return c


def color_triangle():
    rows, cols = 101, 88
    half = (rows - 1) // 2
    c = Canvas(cols, rows)
    for y in range(rows):
        w = (y if y <= half else rows - 1 - y) * (cols - 1) // half
        lightness = 255 * (rows - 1 - y) // (rows - 1)
        for x in range(w + 1):
            c.px[y][x] = hls_to_rgb(0, 255 * x // w if w else 0, lightness) + (255,)
    return c


def marker(side):
    c = Canvas(side, side)
    centre = side / 2.0
    c.paint(ring(centre, centre, side / 2.0 - 0.5, 1.6), INK)
    c.paint(ring(centre, centre, side / 2.0 - 2.0, 1.2), LIGHT)
    return c


def swatch_size():
    c = Canvas(24, 20)
    squares = [((1, 11, 4), RED), ((5, 10, 5), GOLD), ((10, 7, 5), GREEN), ((1, 1, 9), BLUE)]
    for (left, top, side), colour in squares:
        left, top = left + 4, top + 2
        c.paint(box(left + 0.5, top + 0.5, left + side - 0.5, top + side - 0.5), colour)
        c.paint(frame(left + 0.5, top + 0.5, left + side - 0.5, top + side - 0.5, 1.0), INK)
    return c


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    pictures = {f"tool_{n:02d}.bmp": tool(n) for n in range(1, 26)}
    pictures["background_0.bmp"] = background((212, 210, 206), (204, 202, 198))
    pictures["background_1.bmp"] = background((236, 234, 230), (228, 226, 222))
    pictures["widget_1.bmp"] = flat(8, 8, 232, 168)
    pictures["widget_2.bmp"] = flat(8, 1, 200, 200)
    pictures["widget_3.bmp"] = flat(1, 8, 232, 168)
    pictures["widget_4.bmp"] = thumb()
    pictures["widget_piece_4.bmp"] = flat(6, 16, 224, 176)
    pictures["widget_piece_5.bmp"] = flat(8, 16, 224, 176)
    pictures["widget_piece_6.bmp"] = flat(6, 16, 224, 176)
    pictures["info_tl.bmp"] = info_corner(True)
    pictures["info_br.bmp"] = info_corner(False)
    pictures["info_hsv.bmp"] = info_hues()
    pictures["info_rgb.bmp"] = info_channels()
    pictures["hue_ring.bmp"] = hue_ring()
    pictures["color_triangle.bmp"] = color_triangle()
    pictures["ring_marker.bmp"] = marker(11)
    pictures["triangle_marker.bmp"] = marker(9)
    pictures["swatch_size.bmp"] = swatch_size()
    for name, canvas in pictures.items():
        (OUT / name).write_bytes(canvas.bmp())


if __name__ == "__main__":
    main()
