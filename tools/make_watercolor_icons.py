#!/usr/bin/env python3
"""Writes resources/program/watercolor_layer_icons.rtext: the 14 pictures
(144 to 157) a wet water-colour layer's row cycles through in the Layers
palette, in the format and with the drawing helpers of
tools/make_layer_row_pictures.py. Each frame is the water-colour drop of
picture 132 with a lighter ripple that runs down it and a ring that spreads
below it, so the row seems to flow while the layer is wet.

The output is committed; run the script after editing it rather than
editing the output.
"""
import math
from pathlib import Path

import make_layer_row_pictures as rows

OUT = Path(__file__).resolve().parent.parent / "resources" / "program" / "watercolor_layer_icons.rtext"
FIRST, COUNT = 144, 14
LIGHT = (150, 200, 250)


def frame_shade(step):
    phase = step / COUNT
    band = 1.5 + 10.5 * phase  # the ripple's row, top to bottom

    def shade(x, y):
        if rows.drop(x, y, 7.0, 1.0, 4.2):
            return LIGHT if abs(y - band) < 0.9 else rows.WATER
        spread = 1.0 + 5.0 * phase
        if y > 12.0 and rows.ring(x, y, 7.0, 12.8, spread + 0.6, spread - 0.2):
            return rows.WATER
        return None

    return shade


def main():
    parts = ["# The pictures of a wet water-colour layer's row (144 to 157), made by",
             "# tools/make_watercolor_icons.py. Each is the frame, then blue, green, red",
             "# and transparency bytes a pixel."]
    for step in range(COUNT):
        parts.append(rows.resource(FIRST + step, f"Wet watercolor layer {step + 1}", 14, 14, frame_shade(step)))
    OUT.write_text("\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
