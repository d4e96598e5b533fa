#!/usr/bin/env python3
"""Writes resources/program/gradations.rtext: the gradations shipped with the
program, which a first run copies into the preferences file.

Each gradation is a 'QWRA' record as libraries store it, big-endian: the
32-byte head (kind, type, count, order as 16-bit words; angle and spirality
in 16.16; four reserved words of 0), then `count` colours 0x00RRGGBB. Kind 1
spaces the colours evenly; the two-point gradation (count -1) holds the
secondary and then the primary colour, which the program replaces with the
current colours whenever they change. Ids start at 1024, the first id the
program gives library items. Run from the top of the tree:

    python3 tools/make_default_gradations.py
"""
import struct

TWO_PI_16 = 411776  # 2 pi in 16.16

# (name, type, order, angle in 16.16, colours); type 0 linear, 1 angular,
# 2 radial, 3 spiral; None as colours is the two-point gradation.
GRADATIONS = [
    ("Two-Point", 1, 0, TWO_PI_16 // 4, None),
    ("Black and White", 0, 0, 0, [0x000000, 0xFFFFFF]),
    ("Sunset", 0, 0, TWO_PI_16 // 4, [0x1B1F5C, 0x7A2E6B, 0xE0533B, 0xF7B733, 0xFFF1B0]),
    ("Rainbow", 0, 0, 0, [0xFF0000, 0xFF8000, 0xFFFF00, 0x00C000, 0x0080FF, 0x4000C0, 0x8000A0]),
    ("Deep Sea", 2, 0, 0, [0xBFF5FF, 0x2AA6C9, 0x0B4F7A, 0x021A33]),
    ("Copper", 0, 1, 0, [0x3B1A0A, 0xB8652F, 0xF2C79B]),
    ("Forest Floor", 1, 0, 0, [0x20301A, 0x4F6B2A, 0x9AA04A, 0x6B4A24]),
    ("Spiral Candy", 3, 0, 0, [0xFFFFFF, 0xE0203C, 0xFFFFFF]),
]


def record(kind, gtype, count, order, angle, colours):
    head = struct.pack(">hhhhii4i", kind, gtype, count, order, angle, 0x10000, 0, 0, 0, 0)
    return head + b"".join(struct.pack(">I", c) for c in colours)


def main():
    lines = [
        "# The gradations shipped with the program, copied into the preferences",
        "# file on a first run. Made by tools/make_default_gradations.py, which says",
        "# how each record is laid out: edit and run the script rather than this file.",
    ]
    for index, (name, gtype, order, angle, colours) in enumerate(GRADATIONS):
        if colours is None:
            data = record(1, gtype, -1, order, angle, [0xFFFFFF, 0x000000])
        else:
            data = record(1, gtype, len(colours), order, angle, colours)
        lines.append(f"resource 'QWRA' {1024 + index} \"{name}\" {{")
        lines.append("    hex {")
        text = data.hex().upper()
        for at in range(0, len(text), 64):
            lines.append("        " + text[at:at + 64])
        lines.append("    }")
        lines.append("}")
    with open("resources/program/gradations.rtext", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
