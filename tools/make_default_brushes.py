#!/usr/bin/env python3
"""Writes resources/brushes/Lumarti8 Brushes/: the brush library the program
ships, laid out by the build beside the program as Brushes/Lumarti8 Brushes.

Each category is a folder of brush definitions (one XML file per variant, in
exactly the layout the program's own writer produces, so that saving a
shipped variant unchanged gives the same bytes) and a "CategoryData.xml"
naming the category's current variant; beside the folders each category has
its 30 x 30 icon as a 24-bit BMP, which the build writes as the JPEG the
program reads; a variant of the Captured dab type has its captured dab
beside its definition the same way. Run it again after changing a table
below.

The categories follow the method categories the engine paints, and the
engines: cover methods (Pens), build-up methods (Felt Pens), the erasing
and density methods (Erasers), the smearing drop methods (Blenders), the
bristle engines (Oils), the spray and projection engines (Airbrushes) and
the rendered engine (Rendered).
"""
import struct
from pathlib import Path

LIBRARY = Path(__file__).resolve().parent.parent / "resources" / "brushes" / "Lumarti8 Brushes"

# Every attribute in the writer's order, grouped, with the values a new
# brush starts from; a variant names only what it changes.
GROUPS = [
    ("format-control-parameters", [("version-number", "8"), ("variant-name", "")]),
    ("brush-type-parameters", [
        ("dab-type", "Circular"), ("dab-flags", ""), ("brush-source", "Color"), ("stroke-type", "Single"),
        ("pen-type", "Opacity"), ("liquid-ink-type", "InkPlusColor"), ("behavior-flags", ""),
        ("pen-control-flags", "")]),
    ("physical-brush-parameters", [
        ("radius", "4.0"), ("min-radius-fraction", "1.0"), ("radius-log", "1.01"), ("base-angle", "0.0"),
        ("delta-angle", "0.0"), ("min-angle", "0.0"), ("thinness", "1.0"), ("spread", "0.5"),
        ("feature-size", "1.0"), ("min-feature-size", "0.5"), ("profile", "Linear"), ("wet-fringe", "0.0"),
        ("factor", "0.0"), ("rand-rad", "0.0"), ("speckle-scale", "1.0"), ("scale-size", "1.0"),
        ("random-size", "0.0"), ("bristle-fraction", "0.0"), ("bristle-random-size", "0.0")]),
    ("dab-application-parameters", [
        ("opacity", "1.0"), ("grain", "1.0"), ("z-drawing-type", "Default"), ("z-drawing-mask", "DrawColor"),
        ("depth", "0.0"), ("smoothing", "0.0"), ("plow", "0.0"), ("wet", "False"), ("post-diffuse", "0"),
        ("smoothness", "0.0"), ("volume", "0.0"), ("min-volume", "0.0"), ("random-volume", "0.0"),
        ("bristle-random-volume", "0.0"), ("wetness", "38.0"), ("pickup", "0.0"), ("dry-rate", "0.03"),
        ("evaporation-threshold", "0.53"), ("diffusion-amount", "0.87"), ("capillary-factor", "0.005"),
        ("grain-soak-in", "0.0"), ("diffuse-direction", "270.0"), ("diffuse-direction-amount", "0.0"),
        ("diffuse-accurate", "True")]),
    ("stroke-path-parameters", [
        ("advance", "0.15"), ("min-advance", "1.0"), ("continuous-time-deposition", "False"), ("flow", "1.0"),
        ("min-flow", "1.0"), ("jitter", "0.0"), ("damping", "0.0"), ("ncubicintermediates", "3"),
        ("jitter-strokes", "False"), ("njitter", "1"), ("pressure-radius", "False"), ("contact-angle", "1.0"),
        ("bristle-scale", "1.0"), ("turn", "0.0")]),
    ("color-parameters", [
        ("color-variability-type", "HSV"), ("h-jitter", "0.0"), ("s-jitter", "0.0"), ("v-jitter", "0.0"),
        ("foreground-color", "(0,0,0)"), ("background-color", "(255,255,255)")]),
    ("cloning-parameters", [
        ("clone-sample", "False"), ("clone-jitter-amount", "0"), ("clone-jitter-time-threshold", "0"),
        ("clone-type", "NoOffsetClone0"), ("clone-flags", "")]),
    ("well-parameters", [("resat", "1.0"), ("bleed", "0.0"), ("resat-taper-dist", "100.0"),
                         ("tapering-resat", "False")]),
    ("realtime-expression-parameters",
     [(name + "-animator", "None") for name in (
         "radius", "angle", "feature-size", "flow", "jitter", "opacity", "grain", "graduation", "bleed",
         "resat", "depth", "rank1", "rank2", "rank3", "volume")] +
     [("direction-" + name, "0.0") for name in (
         "angle", "bleed", "color", "depth", "feature", "flow", "grain", "jitter", "opacity", "rank",
         "resaturation", "size", "volume")] +
     [("mouse-pressure", "1.0"), ("mouse-tilt", "0.0"), ("mouse-bearing", "0.0"), ("mouse-wheel", "1.0")]),
    ("plugin-parameters", [
        ("pf-identifier", ""), ("pf-res-type", "    "), ("pf-private-data", "0" * 88), ("identifier", ""),
        ("res-type", "    "), ("private-data", "0" * 88)]),
    ("interface-customization-parameters", [("brush-control-flags", ""), ("brush-control-flags2", "")]),
]

# category: (current variant, icon drawer name, {variant: {attribute: value}})
CATEGORIES = {
    "Pens": ("Pen Tip", "pen", {
        "Pen Tip": {"radius": "2.5", "min-radius-fraction": "0.5", "profile": "Rounded",
                    "radius-animator": "Pressure"},
        "Pixel Pen": {"dab-type": "SinglePixel", "dab-flags": "SinglePixel", "pen-type": "FlatOverwrite",
                      "radius": "1.0", "min-advance": "0.5"},
        "Flat Marker": {"pen-type": "FlatOverwrite", "radius": "6.0", "thinness": "0.3",
                        "base-angle": "45.0", "profile": "Rounded"},
        "Stamp": {"dab-type": "Captured", "radius": "8.0", "advance": "0.5"},
    }),
    "Felt Pens": ("Felt Marker", "felt", {
        "Felt Marker": {"pen-type": "Subtractive", "radius": "6.0", "opacity": "0.5"},
        "Fine Felt": {"pen-type": "Subtractive", "radius": "2.0", "opacity": "0.8", "profile": "Rounded"},
        "Bristle Felt": {"dab-type": "StaticBristle", "pen-type": "Subtractive", "radius": "8.0",
                         "opacity": "0.6", "factor": "0.8", "rand-rad": "0.5", "profile": "Rounded"},
    }),
    "Erasers": ("Eraser", "eraser", {
        "Eraser": {"pen-type": "Eraser", "radius": "8.0", "profile": "Rounded"},
        "Bleach": {"pen-type": "RemoveDensity", "radius": "8.0", "opacity": "0.6"},
        "Soft Bleach": {"pen-type": "RemoveDensity", "radius": "15.0", "opacity": "0.3", "profile": "Cubic"},
        "Darkener": {"pen-type": "IncreaseDensity", "radius": "8.0", "opacity": "0.5"},
    }),
    "Blenders": ("Smear", "smear", {
        "Smear": {"pen-type": "Drop", "radius": "8.0", "opacity": "0.3", "grain": "0.5"},
        "Hard Smear": {"pen-type": "HardDrop", "radius": "6.0", "opacity": "0.4", "grain": "0.7",
                       "profile": "Rounded"},
    }),
    "Oils": ("Camel Hair", "bristles", {
        "Camel Hair": {"dab-type": "CamelHair", "radius": "10.0", "feature-size": "0.4",
                       "bristle-random-volume": "0.6", "bristle-random-size": "0.5", "resat": "0.8",
                       "bleed": "0.3"},
        "Flat Bristle": {"dab-type": "Flat", "radius": "10.0", "thinness": "0.25", "feature-size": "0.6",
                         "bristle-random-volume": "0.8", "resat": "0.6", "bleed": "0.5"},
        "Palette Knife": {"dab-type": "PaletteKnife", "radius": "10.0", "thinness": "0.2"},
        "Bristle Spray": {"dab-type": "BristleSpray", "radius": "12.0", "feature-size": "0.5",
                          "bristle-random-size": "0.7", "bristle-random-volume": "0.4"},
    }),
    "Airbrushes": ("Airbrush", "spray", {
        "Airbrush": {"dab-type": "Airbrush", "radius": "15.0", "flow": "120.0",
                     "profile": "Trapezoid"},
        "Pixel Spray": {"dab-type": "PixelAirbrush", "radius": "12.0", "flow": "25.0", "opacity": "0.8"},
        "Line Airbrush": {"dab-type": "LineAirbrush", "radius": "12.0", "flow": "30.0", "opacity": "0.8"},
        "Projection": {"dab-type": "Projection", "radius": "10.0", "opacity": "0.5", "profile": "Cubic"},
    }),
    "Rendered": ("Rendered Round", "ribbon", {
        "Rendered Round": {"dab-type": "Rendered", "radius": "6.0"},
        "Rendered Flat": {"dab-type": "Rendered", "radius": "8.0", "thinness": "0.3", "base-angle": "30.0",
                          "profile": "Rounded"},
    }),
}


def definition(name, changes):
    defaults = {attribute: value for _, attributes in GROUPS for attribute, value in attributes}
    unknown = set(changes) - set(defaults)
    assert not unknown, f"{name}: {sorted(unknown)}"
    unchanged = [a for a, v in changes.items() if defaults[a] == v]
    assert not unchanged, f"{name} sets defaults: {unchanged}"
    lines = ['<?xml version="1.0"?>', "<!-- Lumarti 8 Brush Definition -->", "<lumarti-brush-definition>"]
    for group, attributes in GROUPS:
        lines.append(f"\t<{group}")
        for i, (attribute, value) in enumerate(attributes):
            value = name if attribute == "variant-name" else changes.get(attribute, value)
            end = ">" if i == len(attributes) - 1 else ""
            lines.append(f'\t\t{attribute}="{value}"{end}')
        lines.append(f"\t</{group}>")
    lines.append("</lumarti-brush-definition>")
    return "\n".join(lines) + "\n"


def category_data(current):
    # Each byte of the name as two letters, 'a' + high nibble, 'a' + low nibble.
    encoded = "".join(chr(97 + (b >> 4)) + chr(97 + (b & 15)) for b in current.encode("cp1252"))
    assert len(encoded) <= 31, current
    return ('<?xml version="1.0"?>\n<!-- Lumarti 8 Brush Category Data -->\n<lumarti-brush-category-data>\n'
            f'\t<status-parameters\n\t\tcurrent-variant="{encoded}">\n\t</status-parameters>\n'
            "</lumarti-brush-category-data>\n")


# ---- Icons: 30 x 30 pictures drawn on white in the paint a category lays.

SIDE = 30


def blank():
    return [[(255, 255, 255)] * SIDE for _ in range(SIDE)]


def dot(picture, x, y, radius, colour, soft=False):
    for py in range(SIDE):
        for px in range(SIDE):
            d = ((px - x) ** 2 + (py - y) ** 2) ** 0.5
            if d > radius:
                continue
            weight = 1.0 - d / radius if soft else 1.0
            old = picture[py][px]
            picture[py][px] = tuple(round(o + (c - o) * weight) for o, c in zip(old, colour))


def line(picture, points, radius, colour, soft=False):
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        steps = max(1, int(max(abs(x1 - x0), abs(y1 - y0)) * 2))
        for k in range(steps + 1):
            t = k / steps
            dot(picture, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, radius, colour, soft)


WAVE = [(4, 20), (9, 12), (15, 16), (21, 9), (26, 12)]


def icon(kind):
    p = blank()
    black, grey = (0, 0, 0), (128, 128, 128)
    if kind == "pen":
        line(p, WAVE, 1.2, black)
    elif kind == "felt":
        line(p, WAVE, 3.0, grey)
        line(p, [(4, 22), (26, 22)], 2.0, black)
    elif kind == "eraser":
        line(p, [(3, 8), (27, 8)], 4.0, black)
        line(p, [(3, 21), (27, 21)], 4.0, black)
        line(p, [(8, 4), (22, 25)], 4.0, (255, 255, 255))
    elif kind == "smear":
        for x in range(4, 16, 3):
            line(p, [(x, 6), (x + 10, 24)], 1.5, grey)
        line(p, [(6, 15), (24, 15)], 3.0, black, soft=True)
    elif kind == "bristles":
        for offset in (-6, -3, 0, 3, 6):
            line(p, [(5, 15 + offset), (15, 12 + offset), (25, 15 + offset)], 0.8, black)
    elif kind == "spray":
        dot(p, 15, 15, 12, black, soft=True)
    elif kind == "ribbon":
        line(p, WAVE, 4.0, black, soft=True)
    return p


# The captured dabs of the Captured variants, by name: coverage as grey, white
# full paint (as a capture stores what it took from the canvas).
def stamp():
    side = 24
    picture = [[(0, 0, 0)] * side for _ in range(side)]
    for y in range(side):
        for x in range(side):
            dx, dy = x - 11.5, y - 11.5
            d = (dx * dx + dy * dy) ** 0.5
            # A ring with a dot in the middle, speckled by a fixed pattern.
            if 7 <= d <= 11 or d <= 3:
                level = 255 if (x * 7 + y * 13) % 5 else 160
                picture[y][x] = (level, level, level)
    return picture


CAPTURED = {"Stamp": stamp}


def bmp(picture):
    # Uncompressed 24-bit, bottom-up rows padded to 4 bytes.
    width, height = len(picture[0]), len(picture)
    stride = (width * 3 + 3) & ~3
    rows = b"".join(bytes(c for px in row for c in reversed(px)) + b"\0" * (stride - width * 3)
                    for row in reversed(picture))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows


def main():
    LIBRARY.mkdir(parents=True, exist_ok=True)
    for category, (current, kind, variants) in CATEGORIES.items():
        assert current in variants, category
        folder = LIBRARY / category
        folder.mkdir(exist_ok=True)
        for name, changes in variants.items():
            assert len(name) <= 15, name  # remembered whole by the category data
            (folder / f"{name}.xml").write_text(definition(name, changes), encoding="latin-1")
            assert (changes.get("dab-type") == "Captured") == (name in CAPTURED), name
            if name in CAPTURED:
                (folder / f"{name}.bmp").write_bytes(bmp(CAPTURED[name]()))
        (folder / "CategoryData.xml").write_text(category_data(current), encoding="latin-1")
        (LIBRARY / f"{category}.bmp").write_bytes(bmp(icon(kind)))


if __name__ == "__main__":
    main()
