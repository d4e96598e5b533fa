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
import shutil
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

# What every water-colour variant shares (the engine dab types take the
# method of the round wash for their static previews).
WASH = {"pen-type": "GrainWetSubtractive", "wet": "True", "evaporation-threshold": "0.002", "dry-rate": "0.05",
        "diffusion-amount": "0.5"}

# A palette knife's blade lies along the pen's bearing. A mouse has none:
# the variant's own, a quarter turn, holds the blade across a stroke drawn
# from left to right.
KNIFE = {"mouse-bearing": "0.25"}

# category: (current variant, icon drawer name, {variant: {attribute: value}})
#
# Values are written as the program's writer spells them (its number of
# decimals), so that a shipped file saved unchanged keeps its bytes.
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
        # Build-up without paper grain, soft-edged by the bandpass ramp.
        "Dry Felt": {"pen-type": "BandpassSubtractive", "radius": "7.0", "opacity": "0.7", "grain": "0.4",
                     "profile": "Cubic"},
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
        # The drag follows the paper grain: paint moves on the grain's peaks.
        "Grainy Smear": {"pen-type": "GrainDrop", "radius": "9.0", "opacity": "0.2", "grain": "0.8"},
        "Grit Smear": {"pen-type": "HardGrainDrop", "radius": "7.0", "opacity": "0.2", "grain": "0.9",
                       "profile": "Rounded"},
        # Tints by the selection: the current colour where it is full (all
        # over, without one), the background colour where it is empty.
        "Mask Tint": {"pen-type": "MaskColorize", "radius": "10.0", "opacity": "0.5", "profile": "Cubic"},
    }),
    "Oils": ("Camel Hair", "bristles", {
        "Camel Hair": {"dab-type": "CamelHair", "radius": "10.0", "feature-size": "0.4",
                       "bristle-random-volume": "0.6", "bristle-random-size": "0.5", "resat": "0.8",
                       "bleed": "0.3"},
        "Flat Bristle": {"dab-type": "Flat", "radius": "10.0", "thinness": "0.25", "feature-size": "0.6",
                         "bristle-random-volume": "0.8", "resat": "0.6", "bleed": "0.5"},
        "Palette Knife": dict(KNIFE, **{"dab-type": "PaletteKnife", "radius": "10.0", "thinness": "0.2"}),
        "Bristle Spray": {"dab-type": "BristleSpray", "radius": "12.0", "feature-size": "0.5",
                          "bristle-random-size": "0.7", "bristle-random-volume": "0.4"},
        # Tines dragged side by side, each with its own load.
        "Oil Rake": {"stroke-type": "Rake", "radius": "2.0", "bristle-scale": "5.0", "opacity": "0.8",
                     "njitter": "12", "contact-angle": "1.5", "resat": "0.7",
                     "bleed": "0.4", "profile": "Rounded"},
        # The stroke laid again a few times, offset and with varied colour.
        "Multi Bristle": {"stroke-type": "Multi", "radius": "2.0", "opacity": "0.7",
                          "njitter": "8", "jitter": "4.0", "v-jitter": "0.2", "profile": "Rounded"},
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
    # Grainy cover methods: the paper's peaks take the chalk, its valleys
    # stay clear. The grain setting is how far the chalk reaches down
    # into the valleys.
    "Chalk": ("Soft Chalk", "chalk", {
        "Soft Chalk": {"pen-type": "GrainBandpassOpacity", "radius": "9.0", "grain": "0.1",
                       "profile": "Rounded"},
        "Hard Chalk": {"pen-type": "GrainThresholdOverwrite", "radius": "7.0", "grain": "0.09",
                       "thinness": "0.6", "base-angle": "30.0", "profile": "Rounded"},
        # The paper's grain in two colours: the current colour on its peaks,
        # the background colour in its valleys.
        "Two-Tone Chalk": {"pen-type": "GrainColorize", "radius": "10.0", "opacity": "0.8", "grain": "0.5",
                           "profile": "Rounded"},
    }),
    "Charcoal": ("Soft Charcoal", "charcoal", {
        "Soft Charcoal": {"pen-type": "GrainFlatOpacity", "radius": "10.0", "opacity": "0.3",
                          "profile": "Rounded"},
        "Charcoal Stick": {"pen-type": "Cover", "radius": "8.0", "opacity": "0.5", "thinness": "0.4",
                           "base-angle": "60.0"},
        "Gritty Charcoal": {"pen-type": "GrainThresholdSubtractive", "radius": "8.0", "grain": "0.09",
                            "opacity": "0.5", "profile": "Rounded"},
    }),
    # Grainy build-up in thin lines: strokes over strokes grow darker.
    "Pencils": ("Soft Pencil", "pencil", {
        "Soft Pencil": {"pen-type": "GrainPenSubtractive", "radius": "2.5", "opacity": "0.25",
                        "profile": "Rounded"},
        "Sharp Pencil": {"pen-type": "GrainPenSubtractive", "radius": "1.5", "opacity": "0.3",
                         "grain": "0.8"},
        "Color Pencil": {"pen-type": "GrainBandpassOpacity", "radius": "2.5", "grain": "0.09",
                         "profile": "Rounded"},
    }),
    "Crayons": ("Wax Crayon", "crayon", {
        "Wax Crayon": {"pen-type": "GrainBandpassSubtractive", "radius": "6.0", "grain": "0.12",
                       "opacity": "0.6", "profile": "Rounded"},
        "Soft Crayon": {"pen-type": "GrainBandpassSubtractive", "radius": "9.0", "grain": "0.1",
                        "opacity": "0.45", "thinness": "0.6", "base-angle": "20.0", "profile": "Rounded"},
        "Crayon Stub": {"pen-type": "GrainThresholdSubtractive", "radius": "5.0", "grain": "0.09",
                        "opacity": "0.5", "profile": "Rounded"},
    }),
    # Cloning: the clone source's pixels, read at the painted point, or at
    # the offset an option-click sets before the stroke.
    "Cloners": ("Soft Cloner", "cloner", {
        "Soft Cloner": {"pen-type": "CloneOpacity", "clone-type": "NormalClone1", "radius": "10.0",
                        "profile": "Rounded"},
        "Hard Cloner": {"pen-type": "CloneFlatOverwrite", "clone-type": "NormalClone1", "radius": "8.0",
                        "profile": "Rounded"},
        "Grainy Cloner": {"pen-type": "GrainCloneOpacity", "clone-type": "NormalClone1", "radius": "10.0",
                          "grain": "0.3"},
        "Chalk Cloner": {"pen-type": "GrainCloneBandpassOpacity", "clone-type": "NormalClone1",
                         "radius": "10.0", "grain": "0.15"},
        "Bristle Cloner": {"dab-type": "CamelHair", "clone-sample": "True", "clone-type": "NormalClone1",
                           "radius": "10.0", "feature-size": "0.5", "bristle-random-volume": "0.4"},
        "Spray Cloner": {"dab-type": "Airbrush", "clone-sample": "True", "clone-type": "NormalClone1",
                         "radius": "12.0", "flow": "150.0", "profile": "Trapezoid"},
    }),
    # Water and pigment on a water-colour layer: while it is wet the water
    # flows out over the paper, carrying pigment with it, and slowly dries
    # (a low evaporation threshold and dry rate, half the difference of
    # water flowing each step, to the eight neighbours).
    "Watercolor": ("Round Wash", "wash", {
        "Round Wash": dict(WASH, **{"pen-type": "GrainWetSubtractive", "radius": "10.0", "opacity": "0.5",
                                    "profile": "Rounded"}),
        "Diffuse Wash": dict(WASH, **{"pen-type": "WetDiffuseSubtractive", "radius": "12.0", "opacity": "0.3",
                                      "dry-rate": "0.02", "profile": "Cubic"}),
        "Wet Eraser": dict(WASH, **{"pen-type": "WetRemoveDensity", "radius": "10.0", "opacity": "0.7",
                                    "profile": "Rounded"}),
        "Wash Camel": dict(WASH, **{"dab-type": "WaterColorCamelHair", "radius": "10.0", "opacity": "0.05", "bristle-random-volume": "0.5"}),
        "Wash Flat": dict(WASH, **{"dab-type": "WaterColorFlat", "radius": "10.0", "thinness": "0.3",
                                   "opacity": "0.05"}),
        "Wash Knife": dict(WASH, **KNIFE, **{"dab-type": "WaterColorPaletteKnife", "radius": "10.0",
                                    "feature-size": "0.8", "opacity": "0.5"}),
        "Wash Splash": dict(WASH, **{"dab-type": "WaterColorBristleSpray", "radius": "12.0",
                                     "opacity": "0.05"}),
        "Wash Spray": dict(WASH, **{"dab-type": "WaterColorAirbrush", "radius": "14.0", "flow": "400.0"}),
    }),
    # Wet paint on any layer: it stays wet as it is painted, bleeds and
    # gathers at its edge.
    "Wet Brushes": ("Wet Round", "wet", {
        "Wet Round": {"pen-type": "GrainDigitalWetSubtractive", "radius": "9.0", "opacity": "0.6",
                      "grain": "0.6", "wet-fringe": "0.3", "post-diffuse": "1", "profile": "Rounded"},
        "Wet Build-Up": {"pen-type": "DigitalWetDiffuseSubtractive", "radius": "8.0", "opacity": "0.5",
                         "grain": "0.6", "wet-fringe": "0.2", "post-diffuse": "1"},
        "Wet Lifter": {"pen-type": "DigitalWetRemoveDensity", "radius": "9.0", "opacity": "0.6",
                       "profile": "Rounded"},
    }),
    # Ink as a surface on a liquid-ink layer: bristles and drops add volume,
    # the ink shows where it stands above the threshold.
    "Liquid Ink": ("Ink Brush", "ink", {
        "Ink Brush": {"dab-type": "LiquidInkCamelHair", "radius": "10.0",
                      "bristle-fraction": "0.5", "smoothness": "0.5", "volume": "1.0"},
        "Flat Ink": {"dab-type": "LiquidInkFlat", "radius": "10.0", "thinness": "0.3",
                     "bristle-fraction": "0.5", "smoothness": "0.5", "volume": "1.0"},
        "Ink Knife": {**KNIFE, "dab-type": "LiquidInkPaletteKnife", "radius": "10.0", "feature-size": "0.5",
                      "bristle-fraction": "0.5", "smoothness": "0.5", "volume": "1.0"},
        "Ink Splatter": {"dab-type": "LiquidInkBristleSpray", "radius": "12.0",
                         "bristle-fraction": "0.5", "smoothness": "0.5", "volume": "1.0"},
        "Ink Spray": {"dab-type": "LiquidInkAirbrush", "radius": "12.0", "flow": "80.0",
                      "smoothness": "0.5", "volume": "1.0"},
        "Ink Softener": {"dab-type": "LiquidInkCamelHair", "liquid-ink-type": "SoftenInkPlusColor",
                         "radius": "10.0", "bristle-fraction": "0.5",
                         "smoothness": "0.5", "volume": "1.0"},
        "Ink Resist": {"dab-type": "LiquidInkCamelHair", "liquid-ink-type": "Resist", "radius": "10.0",
                       "bristle-fraction": "0.5", "smoothness": "0.5",
                       "volume": "1.0"},
        "Ink Eraser": {"dab-type": "LiquidInkCamelHair", "liquid-ink-type": "Erase", "radius": "10.0",
                       "bristle-fraction": "0.5", "smoothness": "0.5",
                       "volume": "1.0"},
    }),
    # Thick paint: strokes raise (or cut into) the picture's depth, which
    # the impasto lighting shows as relief.
    "Impasto": ("Thick Paint", "impasto", {
        "Thick Paint": {"z-drawing-type": "Pen", "z-drawing-mask": "DrawDepth|DrawColor",
                        "depth": "1.0", "radius": "9.0", "profile": "Rounded"},
        "Impasto Knife": dict(KNIFE, **{"dab-type": "PaletteKnife", "z-drawing-type": "Pen",
                                        "z-drawing-mask": "DrawDepth|DrawColor", "depth": "1.0",
                                        "radius": "10.0", "thinness": "0.2"}),
        "Bristle Impasto": {"dab-type": "CamelHair", "z-drawing-type": "Pen",
                            "z-drawing-mask": "DrawDepth|DrawColor", "depth": "1.0", "radius": "10.0",
                            "feature-size": "0.5", "bristle-random-volume": "0.5", "resat": "0.8"},
        "Clear Relief": {"z-drawing-type": "Pen", "z-drawing-mask": "DrawDepth", "depth": "1.0",
                         "radius": "8.0", "profile": "Rounded"},
        "Gouge": {"z-drawing-type": "Pen", "z-drawing-mask": "Subtract|DrawDepth", "depth": "1.0",
                  "radius": "6.0", "profile": "Rounded"},
        "Flattener": {"z-drawing-type": "PenLimit", "z-drawing-mask": "DrawDepth", "depth": "2.0",
                      "radius": "12.0", "profile": "Rounded"},
        "Depth Plow": {"z-drawing-type": "Pen", "z-drawing-mask": "DrawDepth", "depth": "1.0", "plow": "1.0",
                       "radius": "9.0", "profile": "Rounded"},
        "Grain Emboss": {"pen-type": "GrainFlatOpacity", "z-drawing-type": "PenGrain",
                         "z-drawing-mask": "DrawDepth", "depth": "2.0", "radius": "10.0", "grain": "0.5"},
        # Relief from the clone source: its lightness, or its colourfulness.
        "Clone Relief": {"pen-type": "CloneOpacity", "clone-type": "NormalClone1",
                         "z-drawing-type": "PenOriginalLum", "z-drawing-mask": "DrawDepth|DrawColor",
                         "depth": "2.0", "radius": "10.0", "profile": "Rounded"},
        "Color Relief": {"pen-type": "CloneOpacity", "clone-type": "NormalClone1",
                         "z-drawing-type": "PenWeaving", "z-drawing-mask": "DrawDepth|DrawColor",
                         "depth": "1.0", "radius": "10.0", "profile": "Rounded"},
    }),
    # Items of the current nozzle laid along the stroke. Each variant lays
    # the items at their own size for one of the shipped nozzles: Pebbles
    # (one rank of 12 items of 40 x 30, a brush of 35 pixels) or Leaves (two
    # ranks, 4 by 2, of 32 x 32).
    "Image Hose": ("Pebble Path", "hose", {
        "Pebble Path": {"stroke-type": "ImageHose", "radius": "17.5", "advance": "1.0",
                        "rank1-animator": "Sequential"},
        "Pebble Scatter": {"stroke-type": "ImageHose", "radius": "17.5", "advance": "0.8", "jitter": "0.6",
                           "rank1-animator": "Random"},
        "Leaf Scatter": {"stroke-type": "ImageHose", "radius": "16.0", "advance": "0.8", "jitter": "0.6",
                         "rank1-animator": "Random", "rank2-animator": "Random"},
        "Leaf Trail": {"stroke-type": "ImageHose", "radius": "16.0", "advance": "1.0",
                       "rank1-animator": "Angle", "rank2-animator": "Random"},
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
    elif kind == "chalk":
        grainy_band(p, 9, 21, 0.55, black)
    elif kind == "charcoal":
        grainy_band(p, 7, 23, 0.3, black)
        line(p, [(3, 26), (27, 26)], 1.0, black)
    elif kind == "pencil":
        for y in (9, 15, 21):
            grainy_band(p, y - 1, y + 1, 0.35, black)
    elif kind == "crayon":
        grainy_band(p, 8, 22, 0.45, (60, 40, 20))
        line(p, [(4, 24), (26, 6)], 1.5, black)
    elif kind == "cloner":
        # A picture and its copy, the copy's corner painted in.
        for x0, y0 in ((3, 3), (14, 14)):
            for k in range(13):
                for x, y in ((x0 + k, y0), (x0 + k, y0 + 12), (x0, y0 + k), (x0 + 12, y0 + k)):
                    p[y][x] = black
        dot(p, 9, 9, 3.5, (128, 128, 128))
        dot(p, 20, 20, 3.5, (128, 128, 128))
    elif kind == "wash":
        # A pale pool that darkens toward its edge, as a drying wash does.
        for py in range(SIDE):
            for px in range(SIDE):
                d = ((px - 15) ** 2 + ((py - 15) * 1.4) ** 2) ** 0.5
                if d < 12:
                    level = round(230 - 150 * (d / 12) ** 3)
                    p[py][px] = (level - 60, level - 20, level)
        line(p, [(5, 26), (25, 26)], 0.8, black)
    elif kind == "wet":
        line(p, WAVE, 4.0, (150, 150, 150), soft=True)
        line(p, [(p_x, p_y + 4) for p_x, p_y in WAVE], 0.7, black)
    elif kind == "ink":
        line(p, WAVE, 3.0, black)
        dot(p, 24, 22, 2.5, black)
    elif kind == "impasto":
        # A raised ridge: lit above, shaded below.
        line(p, [(4, 13), (26, 13)], 3.0, (230, 230, 230))
        line(p, [(4, 17), (26, 17)], 3.0, (60, 60, 60))
        line(p, [(4, 15), (26, 15)], 2.0, (150, 150, 150))
    elif kind == "hose":
        for x, y, r in ((6, 20, 3.5), (13, 12, 4.0), (21, 19, 3.0), (25, 8, 3.0)):
            dot(p, x, y, r, (90, 90, 90))
            dot(p, x - 1, y - 1, r / 3, black)
    return p


def speckle(x, y):
    # A fixed paper grain in 0 .. 1, from a small integer hash.
    h = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFF) / 255.0


def grainy_band(picture, top, bottom, cover, colour):
    # A band from row top to row bottom where the grain lets paint through.
    for y in range(top, bottom + 1):
        for x in range(3, SIDE - 3):
            if speckle(x, y) < cover:
                picture[y][x] = colour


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


def files():
    # Every file of the library, by its path inside it.
    out = {}
    for category, (current, kind, variants) in CATEGORIES.items():
        assert current in variants, category
        for name, changes in variants.items():
            assert len(name) <= 15, name  # remembered whole by the category data
            out[f"{category}/{name}.xml"] = definition(name, changes).encode("latin-1")
            assert (changes.get("dab-type") == "Captured") == (name in CAPTURED), name
            if name in CAPTURED:
                out[f"{category}/{name}.bmp"] = bmp(CAPTURED[name]())
        out[f"{category}/CategoryData.xml"] = category_data(current).encode("latin-1")
        out[f"{category}.bmp"] = bmp(icon(kind))
    return out


def main():
    # Made whole first, then written afresh, so that a variant or category
    # taken out of the tables leaves no file behind.
    library = files()
    shutil.rmtree(LIBRARY, ignore_errors=True)
    for path, data in library.items():
        (LIBRARY / path).parent.mkdir(parents=True, exist_ok=True)
        (LIBRARY / path).write_bytes(data)


if __name__ == "__main__":
    main()
