#!/usr/bin/env python3
"""Writes the resource source of the density tables, 'DTAB' 1 and 'DTAB' 2.

A channel byte c goes through the forward table F to a density, densities are
added, scaled or averaged, and the back table turns the result into a byte
again. The same pair serves every reader, so it is authored against all of
their rules at once; raster/blend_tables.cpp checks each rule when it loads
the tables and refuses tables that break one.

Forward table (256 signed 16-bit values): the optical density of the byte's
reflectance, with the 2.2 power law as the model of how bytes turn into light
and a floor of 1/1000 reflectance, so that black has a finite density:

    r(c) = ((c / 255) ** 2.2 + 0.001) / 1.001,   D(c) = -log10(r(c)),
    F[c] = round(1137 * D(c) / D(0)),  F[255] = 0.

Where the rules come from:
  - The deposit routines and span compositors add paint density to a pixel's
    (back[F[c] + ((F[p] x S) >> 16)], S below 65536): F must grow as the byte
    falls, so that adding density darkens, and never be negative, so that the
    sums never fall below 0; the back table must reach past twice the largest
    value, F[0] + F[0].
  - The table mixes add a weighted density, F[a] + F[b] x w / 65536, and the
    times-eight mix F[a] + F[b] x w / 8192, about 9 x F[0]: the largest index,
    F[0] + ((F[0] x 0xFFFF) >> 13), must stay inside the 10240 entries the back
    table may have. 1137 is the largest F[0] for which it does.
  - The averaging samplers average densities: every byte must come back from
    its own value, back[F[c]] = c, so F falls strictly at every byte.
  - The wet media remove density as well as add it (scaled or negative
    amounts): a sum below 0 means less density than white, which the readers
    clamp to index 0; back[0] is 255, white, because F[255] = 0.

Back table (10240 bytes): F's inverse, the byte whose density is nearest to
the index (halfway goes to the lighter byte), and 0 (black) from F[0] on, so
that densities beyond black saturate. It falls as the index grows.

Usage: tools/make_blend_tables.py > resources/blend_tables.rtext
The source is generated once and checked in: regenerating must not change it.
"""

import math
import sys

GAMMA = 2.2
REFLECTANCE_FLOOR = 0.001
SCALE = 1137
BACK_SIZE = 10240


def density(c):
    reflectance = ((c / 255) ** GAMMA + REFLECTANCE_FLOOR) / (1 + REFLECTANCE_FLOOR)
    return -math.log10(reflectance)


def forward_table():
    black = density(0)
    table = [round(SCALE * density(c) / black) for c in range(256)]
    assert table[255] == 0, "white must have no density"
    assert all(a > b for a, b in zip(table, table[1:])), "F must fall at every byte"
    return table


def largest_index(forward):
    top = forward[0]
    deposit = top + top  # a pixel's density plus the largest added in one step
    mix8 = top + (top * 0xFFFF >> 13)  # the times-eight mix at full weight
    return max(deposit, mix8)


def back_table(forward):
    back = []
    c = 255  # the byte whose density is the largest at or below v
    for v in range(BACK_SIZE):
        while c > 0 and forward[c - 1] <= v:
            c -= 1
        nearer_darker = c > 0 and 2 * v > forward[c] + forward[c - 1]
        back.append(c - 1 if nearer_darker else c)
    assert all(back[f] == c for c, f in enumerate(forward))
    assert all(a >= b for a, b in zip(back, back[1:]))
    return back


def main():
    forward = forward_table()
    assert largest_index(forward) < BACK_SIZE, "a full-weight sum would leave the back table"
    back = back_table(forward)
    out = sys.stdout
    out.write("# Lumarti8: the density tables, compiled into Lumarti8.rsr.\n")
    out.write("# Made by tools/make_blend_tables.py, which says where the values and\n")
    out.write("# the rules they meet come from: edit and run the script rather than this file.\n\n")
    out.write("# Forward table: 256 densities, by channel byte.\n")
    out.write("resource 'DTAB' 1 {\n")
    for row in range(0, 256, 8):
        out.write("    " + " ".join(f"int16 {v:4d}" for v in forward[row : row + 8]) + "\n")
    out.write("}\n\n")
    out.write(f"# Back table: {BACK_SIZE} channel bytes, by density.\n")
    out.write("resource 'DTAB' 2 {\n    hex {\n")
    for row in range(0, BACK_SIZE, 32):
        out.write("        " + "".join(f"{v:02X}" for v in back[row : row + 32]) + "\n")
    out.write("    }\n}\n")


if __name__ == "__main__":
    main()
