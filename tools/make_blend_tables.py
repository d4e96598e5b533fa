#!/usr/bin/env python3
"""Writes the resource source of the blend tables, 'DTAB' 1 and 'DTAB' 2.

The table mixes, the linear-add compositing method and the averaging samplers
add and average colours in linear light: a channel byte c goes through the
forward table F to a linear value, the values are added or averaged, and the
back table turns the result into a byte again.

Forward table (256 signed 16-bit values): a 2.2 power law, the usual model of
how a display turns channel bytes into light,

    F[c] = max(c, round(1137 * (c / 255) ** 2.2)).

1137 is the largest scale at which the largest index a mix forms,
F[a] + F[b] x 0xFFFF / 8192 (the times-eight mix at full weight, about
9 x F[255]), stays inside the 10240 entries the back table may have. At that
scale the power law's steps at the dark end are finer than one level, so
there F takes one level per byte instead (the max above: bytes up to 73),
and every byte keeps a level of its own.

Back table (10240 bytes): F's inverse, the byte whose forward value is
nearest to the index (halfway goes up), and 255 from F[255] on, so that sums
beyond white saturate. back[F[c]] = c for every byte, so averaging a colour
with itself gives it back.

Usage: tools/make_blend_tables.py > resources/blend_tables.rtext
The source is generated once and checked in: regenerating must not change it.
"""

import sys

GAMMA = 2.2
SCALE = 1137
BACK_SIZE = 10240


def forward_table():
    table = [max(c, round(SCALE * (c / 255) ** GAMMA)) for c in range(256)]
    assert all(a < b for a, b in zip(table, table[1:])), "F must rise at every byte"
    return table


def largest_index(forward):
    top = forward[255]
    mix = top + (top * 0xFFFF >> 16)  # mix_colors_linear at full weight
    mix8 = top + (top * 0xFFFF >> 13)  # mix_colors_linear_x8 at full weight
    return max(mix, mix8)


def back_table(forward):
    back = []
    c = 0
    for v in range(BACK_SIZE):
        while c < 255 and forward[c + 1] <= v:
            c += 1
        nearer_above = c < 255 and 2 * v >= forward[c] + forward[c + 1]
        back.append(c + 1 if nearer_above else c)
    assert all(back[f] == c for c, f in enumerate(forward))
    return back


def main():
    forward = forward_table()
    assert largest_index(forward) < BACK_SIZE, "a full-weight mix would leave the back table"
    back = back_table(forward)
    out = sys.stdout
    out.write("# Lumarti8: the blend tables, compiled into Lumarti8.rsr.\n")
    out.write("# Made by tools/make_blend_tables.py, which says where the values come\n")
    out.write("# from: edit and run the script rather than this file.\n\n")
    out.write("# Forward table: 256 linear-light values, by channel byte.\n")
    out.write("resource 'DTAB' 1 {\n")
    for row in range(0, 256, 8):
        out.write("    " + " ".join(f"int16 {v:4d}" for v in forward[row : row + 8]) + "\n")
    out.write("}\n\n")
    out.write(f"# Back table: {BACK_SIZE} channel bytes, by linear-light value.\n")
    out.write("resource 'DTAB' 2 {\n    hex {\n")
    for row in range(0, BACK_SIZE, 32):
        out.write("        " + "".join(f"{v:02X}" for v in back[row : row + 32]) + "\n")
    out.write("    }\n}\n")


if __name__ == "__main__":
    main()
