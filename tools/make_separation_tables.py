#!/usr/bin/env python3
"""Writes resources/separations.rtext: the separation tables file's settings
'QWEP' "Standard" and the printer model 'QWMX' "Standard Press" it names.

Both are big-endian records of 16-bit integers and 12-byte extended reals
(an 80-bit extended value, then 2 bytes of 0). fileio/separations_build.cpp
reads them; the fields not listed below are 0.

The printer model is a made-up, plausible four-colour press, not a
measurement of any press:

  - RGB space: the common broadcast primaries, red (0.64, 0.33), green
    (0.30, 0.60), blue (0.15, 0.06), white (0.3127, 0.3290) with Y 1, and an
    output gamma of 2.2 (flag 0x0010); pixel values are gamma-encoded, the
    model works in linear light.
  - Inks: each of cyan, magenta, yellow and black passes a fraction of the
    linear red, green and blue light (TRANSMITTANCE below) and the paper
    reflects PAPER. An overprint reflects the paper times the product of its
    inks (a subtractive model), converted to XYZ through the RGB space and
    stored as Y, x, y in the order of the overprint index (bit 0 cyan, 1
    magenta, 2 yellow, 3 black). Flags 0x0004 (normalised: the paper, the
    brightest, becomes RGB white, and all four inks black).
  - Grid: 17 nodes along each axis. For a node's colour (decoded to linear
    light) the script finds the inks whose Demichel mix of the overprint
    colours, as the program computes them, comes nearest: first cyan,
    magenta and yellow alone, then black replaces part of the grey
    component (GCR below) and the three are solved again with that black.
    Colours the inks cannot reach get the nearest inks inside 0..1, which is
    what makes them printable. Ink values are on a scale of 0..4096.

The settings use four inks with one shared curve (flag 0x0008), limits 0 to
100 for every ink, an identity separation curve (21 control values i / 20
at positions i / 20) and an identity output curve (byte i to
i x 0x7FFF / 255, rounded).

Run from the top of the tree (takes a few seconds):

    python3 tools/make_separation_tables.py > resources/separations.rtext

The source is generated once and checked in: regenerating must not change it.
"""

import math
import struct
import sys

GRID = 17
GAMMA = 2.2
PRIMARIES = [(0.2126, 0.64, 0.33), (0.7152, 0.30, 0.60), (0.0722, 0.15, 0.06)]
WHITE = (1.0, 0.3127, 0.3290)
PAPER = (0.92, 0.92, 0.90)
# Linear red, green and blue passed by each ink: cyan, magenta, yellow, black.
TRANSMITTANCE = [
    (0.10, 0.62, 0.90),
    (0.80, 0.12, 0.52),
    (0.94, 0.86, 0.10),
    (0.06, 0.06, 0.06),
]
GCR = 0.6  # share of the grey component black takes over
SETTINGS_NAME = "Standard"
MODEL_NAME = "Standard Press"
QWEP_SIZE = 4398
QWMX_HEAD = 1436


def extended(value):
    """The 12-byte record: 80-bit extended, big-endian, then two zero bytes."""
    if value == 0:
        return bytes(12)
    sign = 0x8000 if value < 0 else 0
    mantissa, exponent = math.frexp(abs(value))  # value = m x 2^e, 0.5 <= m < 1
    bits = int(mantissa * (1 << 64))
    return struct.pack(">HQ", sign | (exponent - 1 + 16383), bits) + bytes(2)


def matrix_from_chromaticities():
    chroma = [[p[1] for p in PRIMARIES], [p[2] for p in PRIMARIES], [1 - p[1] - p[2] for p in PRIMARIES]]
    Y, x, y = WHITE
    white = [x * Y / y, Y, (1 - x - y) * Y / y]
    scale = solve(chroma, white)
    return [[chroma[i][j] * scale[j] for j in range(3)] for i in range(3)]


def solve(m, v):
    inv = invert(m)
    return [sum(inv[i][j] * v[j] for j in range(3)) for i in range(3)]


def invert(m):
    det = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
    out = [[0.0] * 3 for _ in range(3)]
    for i in range(3):
        for j in range(3):
            a, b, c, d = (j + 1) % 3, (j + 2) % 3, (i + 1) % 3, (i + 2) % 3
            out[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det
    return out


def apply(m, v):
    return [sum(m[i][j] * v[j] for j in range(3)) for i in range(3)]


def overprint_reflectance(index):
    rgb = list(PAPER)
    for ink in range(4):
        if index & (1 << ink):
            rgb = [rgb[c] * TRANSMITTANCE[ink][c] for c in range(3)]
    return rgb


def measured_colours(m):
    """The 16 overprints as Y, x, y."""
    out = []
    for index in range(16):
        X, Y, Z = apply(m, overprint_reflectance(index))
        total = X + Y + Z
        out.append((Y, X / total, Y / total))
    return out


def limit(rgb):
    max_before = max(rgb)
    low = min(rgb)
    if low < 0:
        rgb = [c - low for c in rgb]
    high = max(rgb)
    if high > 1:
        rgb = [c / high for c in rgb]
    elif high > max_before and high > 0:
        rgb = [c * max_before / high for c in rgb]
    return rgb


def program_overprints(m, measured):
    """The overprint colours as the program derives them (normalised, the
    paper becomes white): linear RGB, truncated to 1/4096 as it keeps them."""
    inverse = invert(m)
    white_y = apply(m, [1, 1, 1])[1]
    brightest = max(range(16), key=lambda i: measured[i][0])
    darkest = min(range(7, 16), key=lambda i: measured[i][0])
    out = []
    for Y, x, y in measured:
        Y = Y * white_y / measured[brightest][0]
        out.append(limit(apply(inverse, [x * Y / y, Y, (1 - x - y) * Y / y])))
    out[brightest] = [1.0, 1.0, 1.0]
    out[darkest] = [0.0, 0.0, 0.0]
    return [[int(c * 4096) / 4096 for c in rgb] for rgb in out]


def demichel(overprints, inks):
    rgb = [0.0, 0.0, 0.0]
    for index in range(16):
        area = 1.0
        for ink in range(4):
            area *= inks[ink] if index & (1 << ink) else 1 - inks[ink]
        for c in range(3):
            rgb[c] += area * overprints[index][c]
    return rgb


def fit_cmy(overprints, target, black, start):
    """Cyan, magenta and yellow in 0..1 whose mix with `black` comes nearest
    to `target` (damped Gauss-Newton with a numerical Jacobian)."""
    inks = list(start)
    for _ in range(40):
        base = demichel(overprints, inks + [black])
        error = [base[c] - target[c] for c in range(3)]
        jac = [[0.0] * 3 for _ in range(3)]
        for j in range(3):
            moved = list(inks)
            moved[j] += 1e-4
            value = demichel(overprints, moved + [black])
            for c in range(3):
                jac[c][j] = (value[c] - base[c]) / 1e-4
        jtj = [[sum(jac[c][i] * jac[c][j] for c in range(3)) + (1e-6 if i == j else 0) for j in range(3)]
               for i in range(3)]
        jte = [sum(jac[c][i] * error[c] for c in range(3)) for i in range(3)]
        step = solve(jtj, jte)
        inks = [min(1.0, max(0.0, inks[i] - step[i])) for i in range(3)]
    return inks


def grid_inks(overprints):
    nodes = []
    for r in range(GRID):
        for g in range(GRID):
            for b in range(GRID):
                target = [(v / (GRID - 1)) ** GAMMA for v in (r, g, b)]
                start = [1 - (v / (GRID - 1)) for v in (r, g, b)]
                cmy = fit_cmy(overprints, target, 0.0, start)
                black = GCR * min(cmy)
                cmy = fit_cmy(overprints, target, black, cmy)
                nodes.append([round(v * 4096) for v in cmy + [black]])
    return nodes


def qwmx(m, measured, nodes):
    head = bytearray(QWMX_HEAD)
    struct.pack_into(">HH", head, 0, 0x0004 | 0x0010, GRID)
    for i, colour in enumerate(measured):
        head[204 + 36 * i: 240 + 36 * i] = b"".join(extended(v) for v in colour)
    for i, colour in enumerate(PRIMARIES + [WHITE]):
        head[780 + 36 * i: 816 + 36 * i] = b"".join(extended(v) for v in colour)
    head[932:944] = extended(GAMMA)
    grid = b"".join(struct.pack(">4h", *node) for node in nodes)
    return bytes(head) + grid


def qwep():
    data = bytearray(QWEP_SIZE)
    struct.pack_into(">H", data, 0, 0x0008)
    struct.pack_into(">8h", data, 104, 0, 100, 0, 100, 0, 100, 0, 100)
    name = MODEL_NAME.encode("ascii")
    data[350:350 + len(name)] = name
    curve = bytearray(294)
    struct.pack_into(">h", curve, 0, 21)
    curve[2:14] = extended(0.0)
    curve[26:38] = extended(0.05)
    for i in range(21):
        curve[42 + 12 * i: 54 + 12 * i] = extended(i / 20)
    data[1174:1468] = curve
    for i in range(256):
        struct.pack_into(">H", data, 2350 + 2 * i, round(i * 0x7FFF / 255))
    return bytes(data)


def hex_lines(data):
    text = data.hex().upper()
    return "\n".join("        " + text[i:i + 64] for i in range(0, len(text), 64))


def main():
    m = matrix_from_chromaticities()
    measured = measured_colours(m)
    nodes = grid_inks(program_overprints(m, measured))
    out = sys.stdout
    out.write("# The separation tables file the program opens at start: the separations\n")
    out.write("# colour model's settings and printer model. Made by\n")
    out.write("# tools/make_separation_tables.py, which says how the values were made:\n")
    out.write("# edit and run the script rather than this file.\n")
    out.write('resource \'STR \' 128 "Separations" {\n    string "Lumarti8 separation tables"\n}\n\n')
    out.write(f'# Separation settings: four inks, one curve, limits 0..100, naming "{MODEL_NAME}".\n')
    out.write(f"resource 'QWEP' 128 \"{SETTINGS_NAME}\" {{\n    hex {{\n{hex_lines(qwep())}\n    }}\n}}\n\n")
    out.write(f"# Printer model: overprint colours, RGB space, gamma {GAMMA}, a {GRID}^3 grid.\n")
    out.write(f"resource 'QWMX' 128 \"{MODEL_NAME}\" {{\n    hex {{\n{hex_lines(qwmx(m, measured, nodes))}\n    }}\n}}\n")


if __name__ == "__main__":
    main()
