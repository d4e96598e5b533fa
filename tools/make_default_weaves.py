#!/usr/bin/env python3
"""Writes resources/program/weaves.rtext: the weaves shipped with the program,
which a first run copies into the preferences file (the default weave
library).

Each weave is a 6,420-byte 'WEAV' record as libraries store it, big-endian:
fibre type (1 flat, 2 shaded), the kept value (3), warp width, warp gap, weft
height, weft gap (16-bit each); the warp, warp colour, weft and weft colour
pattern texts (1,024 bytes each, zero-terminated); shafts and treadles
(16-bit); the tie-up (32 rows of 32 bytes, row = treadle, column = shaft, 1
raises the shaft); the background colour (32-bit); the colour alphabet (256
bytes, zero-terminated) and the colour table (256 pixels 0x00RRGGBB, entry
p - 1 for the symbol at alphabet position p). Ids start at 1024, the first id
the program gives library items. Run from the top of the tree:

    python3 tools/make_default_weaves.py
"""
import struct

ALPHABET = ".KWROYLGCBPM"
COLORS = [0x000000, 0xFFFFFF, 0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00,
          0x00FF00, 0x00FFFF, 0x0000FF, 0x8000FF, 0xFF00FF]
BACKGROUND = 0x80808080
RECORD_SIZE = 6420


def twill(shafts, up):
    """Treadle t raises `up` shafts from shaft t on, around the shafts."""
    return [[(t + k) % shafts for k in range(up)] for t in range(shafts)]


def plain():
    return [[0], [1]]


# (name, fibre, widths (I, H, K, J), warp, warp colours, weft, weft colours,
#  shafts, treadles, tie-up as the shafts each treadle raises)
WEAVES = [
    ("Twill", 1, (2, 1, 2, 1), "1-8 -> 400", "K -> 400", "1-8 -> 400", "W -> 400",
     8, 8, twill(8, 3)),
    ("Plain Weave", 2, (3, 1, 3, 1), "12 -> 400", "B -> 400", "12 -> 400", "W -> 400",
     2, 2, plain()),
    ("Basket", 2, (3, 1, 3, 1), "1122 -> 400", "R -> 400", "1122 -> 400", "W -> 400",
     2, 2, plain()),
    ("Herringbone", 1, (2, 1, 2, 1), "(1-8 palindrome) -> 400", "K -> 400", "1-8 -> 400",
     "W -> 400", 8, 8, twill(8, 4)),
    ("Gingham", 1, (3, 0, 3, 0), "12 -> 400", "(RRRRRRWWWWWW) -> 400", "12 -> 400",
     "(RRRRRRWWWWWW) -> 400", 2, 2, plain()),
    ("Tartan", 2, (2, 1, 2, 1), "1-4 -> 400", "(GGGGGGBBBBBBKKRR palindrome) -> 400",
     "1-4 -> 400", "(GGGGGGBBBBBBKKRR palindrome) -> 400", 4, 4, twill(4, 2)),
]


def text_slot(text, size):
    data = text.encode("ascii")
    assert len(data) < size, text
    return data + bytes(size - len(data))


def record(fibre, widths, warp, warp_colors, weft, weft_colors, shafts, treadles, raised):
    out = struct.pack(">6h", fibre, 3, *widths)
    for text in (warp, warp_colors, weft, weft_colors):
        out += text_slot(text, 1024)
    out += struct.pack(">2h", shafts, treadles)
    tieup = bytearray(32 * 32)
    for treadle, shafts_up in enumerate(raised):
        for shaft in shafts_up:
            tieup[treadle * 32 + shaft] = 1
    out += bytes(tieup)
    out += struct.pack(">I", BACKGROUND)
    out += text_slot(ALPHABET, 256)
    table = COLORS + [0] * (256 - len(COLORS))
    out += struct.pack(">256I", *table)
    assert len(out) == RECORD_SIZE
    return out


def main():
    lines = [
        "# The weaves shipped with the program, copied into the preferences file",
        "# on a first run. Made by tools/make_default_weaves.py, which says how",
        "# each record is laid out: edit and run the script rather than this file.",
    ]
    for index, (name, *fields) in enumerate(WEAVES):
        data = record(*fields)
        lines.append("resource 'WEAV' %d \"%s\" {" % (1024 + index, name))
        lines.append("    hex {")
        for start in range(0, len(data), 32):
            lines.append("        " + data[start:start + 32].hex().upper())
        lines.append("    }")
        lines.append("}")
    with open("resources/program/weaves.rtext", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
