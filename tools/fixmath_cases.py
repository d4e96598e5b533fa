#!/usr/bin/env python3
"""Writes the frozen table of fixed-point cases that okt_fixmath is held to.

Every expected value comes from the rounding rules the fixed-point calls
promise, worked out here independently of the C++ code:

  FixMul(a, b)    (a*b + 0x8000) >> 16                 saturating
  FracMul(a, b)   (a*b + 2^29) >> 30                   saturating
  FixDiv(a, b)    (a << 16) / b, truncated toward zero saturating; b = 0 gives
  FixRatio(n, d)  (n << 16) / d, n and d 16-bit       0x7FFFFFFF for a >= 0,
  FracDiv(a, b)   (a << 30) / b, truncated toward zero 0x80000000 for a < 0
  FracSqrt(x)     floor(sqrt(x << 30)), x unsigned 32-bit
  FracSin(t)      sin(t / 65536) x 2^30, rounded half to even
  FracCos(t)      cos(t / 65536) x 2^30, rounded half to even
  FixATan2(x, y)  atan2(y, x) x 65536, rounded half to even; (0, 0) gives 0

The integer rules use Python's exact integers. Sine, cosine and arc tangent
are the double results of the C library (Python's math module), scaled by a
power of two (exact) and rounded half to even. A case whose rounding would
change if the double were off by up to two units in the last place is left
out, so the table holds the same on any C library accurate to one unit,
except where the double lies exactly halfway between two integers: those
cases test the rounding of ties themselves and are kept. The header lists
both kinds.

Usage: tools/fixmath_cases.py > tests/data/fixmath/fixmath_cases.txt
The table is generated once and checked in: regenerating must not change it.
"""

import math
import sys

MAX32 = 0x7FFFFFFF
MIN32 = -0x80000000
TWO_PI = 411776  # the 16.16 value callers add to negative angles


def saturate(v):
    return max(MIN32, min(MAX32, v))


def truncated_quotient(n, d):
    if d == 0:
        return MAX32 if n >= 0 else MIN32
    q = abs(n) // abs(d)
    return saturate(q if (n < 0) == (d < 0) else -q)


def fix_mul(a, b):
    return saturate((a * b + 0x8000) >> 16)


def frac_mul(a, b):
    return saturate((a * b + (1 << 29)) >> 30)


def fix_div(a, b):
    return truncated_quotient(a << 16, b)


def frac_div(a, b):
    return truncated_quotient(a << 30, b)


def frac_sqrt(x):
    return saturate(math.isqrt(x << 30))


class NearATie(Exception):
    pass


TIES = []  # cases whose scaled double lies exactly halfway between two integers


def rounded(value, scale):
    """The double `value` times `scale` (exact: a power of two), rounded half
    to even. A value exactly halfway is kept and noted; one that is not, but
    would round elsewhere if the double were off by up to two units in the
    last place, raises NearATie."""
    scaled = value * scale
    result = round(scaled)
    if scaled - math.floor(scaled) == 0.5:
        TIES.append(scaled)
        return result
    for direction in (math.inf, -math.inf):
        neighbour = value
        for _ in range(2):
            neighbour = math.nextafter(neighbour, direction)
            if round(neighbour * scale) != result:
                raise NearATie
    return result


def frac_sin(t):
    return rounded(math.sin(t / 65536), 1 << 30)


def frac_cos(t):
    return rounded(math.cos(t / 65536), 1 << 30)


def fix_atan2(x, y):
    if x == 0 and y == 0:
        return 0
    return rounded(math.atan2(y, x), 65536)


class Spread:
    """A fixed pseudo-random sequence (SplitMix64), so that the spread cases
    are the same on every run and every Python version."""

    def __init__(self, seed):
        self.state = seed

    def next64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def signed(self, bits):
        """A signed value of at most `bits` bits (bits <= 32), any sign."""
        raw = self.next64()
        magnitude = raw & ((1 << (bits - 1)) - 1) if bits > 1 else 0
        return -magnitude - 1 if raw >> 63 else magnitude

    def any_width(self, top):
        """A signed value whose bit length is itself spread over 1..top."""
        return self.signed(1 + self.next64() % top)

    def unsigned32(self):
        return self.next64() >> (32 + self.next64() % 32)


def binary_cases(spread, fixed, count, top=32):
    pairs = list(fixed)
    for _ in range(count):
        pairs.append((spread.any_width(top), spread.any_width(top)))
    return pairs


def fix_mul_args(spread):
    return binary_cases(spread, [
        (0x18000, 0x18000), (1, 0x8000), (-1, 0x8000), (3, 0x8000), (-3, 0x8000),
        (1, 0x7FFF), (-1, 0x7FFF), (-1, 0x8001), (0x10000, 0x10000), (-0x10000, 0x10000),
        (-0x20000, 0x8000), (0, MIN32), (MAX32, 0), (MAX32, 0x10000), (MIN32, 0x10000),
        (MIN32, -0x10000), (MAX32, -0x10000), (0x40000000, 0x20000), (-0x40000000, 0x20000),
        (-0x40000001, 0x20000), (0x7FFF0000, 0x20000), (0x7FFF0000, -0x20000),
        (MAX32, MAX32), (MIN32, MIN32), (MIN32, MAX32), (MAX32, 1), (MIN32, 1), (MIN32, -1),
        (0x7FFFFFFF, 0xFFFF), (-0x10000, -0x10000), (0x3243F, 0x3243F), (-0x3243F, 0x2B7E1),
    ], 30)


def fix_div_args(spread):
    return binary_cases(spread, [
        (0x10000, 0x30000), (-0x10000, 0x30000), (0x10000, -0x30000), (-0x10000, -0x30000),
        (5, 0), (-5, 0), (0, 0), (MAX32, 0), (MIN32, 0), (MAX32, 0x100), (MIN32, -1),
        (MIN32, 1), (MAX32, 1), (0x7FFF, 1), (0x8000, 1), (-0x8000, 1), (-0x8001, 1),
        (MAX32, MAX32), (MIN32, MIN32), (MIN32, MAX32), (MAX32, MIN32), (1, MAX32),
        (-1, MAX32), (1, MIN32), (0, -7), (0x10000, 0x10000), (0x30000, 0x20000),
        (-0x30000, 0x20000), (0x7FFFFFFF, 0x10000), (0x7FFFFFFF, 0x10001),
    ], 30)


def fix_ratio_args(spread):
    fixed = [
        (1, 100), (1, 50), (-1, 3), (1, -3), (-1, -3), (6, 3), (1, 0), (-1, 0), (0, 0),
        (-32768, 1), (32767, 1), (-32768, -1), (32767, -1), (1, -32768), (-32768, -32768),
        (32767, -32768), (-32768, 32767), (0, 5), (2, 3), (100, 7),
    ]
    return fixed + [(spread.any_width(16), spread.any_width(16)) for _ in range(20)]


def frac_mul_args(spread):
    return binary_cases(spread, [
        (0x10000, 0x20000000), (3, 0x20000000), (-3, 0x20000000), (1, 0x20000000),
        (-1, 0x20000000), (1, 0x1FFFFFFF), (-1, 0x20000001), (0x40000000, 0x40000000),
        (-0x40000000, 0x40000000), (0x40000000, -0x40000000), (MAX32, MAX32), (MIN32, MIN32),
        (MIN32, MAX32), (MIN32, 0x40000000), (MIN32, -0x40000000), (MAX32, 0x40000000),
        (MAX32, -0x40000000), (0x7FFFFFFF, 0x40000001), (0x10000, 0x5A82799A),
        (0x10000, -0x5A82799A), (0, MIN32), (MAX32, 0), (0x00C90FDB, 0x2D413CCD),
    ], 25)


def frac_div_args(spread):
    return binary_cases(spread, [
        (1, 2), (-1, 3), (1, -3), (-1, -3), (1, 1), (-1, 1), (2, 1), (-2, 1), (-3, 1), (4, 2),
        (3, 4), (5, 0), (-5, 0), (0, 0), (MIN32, -1), (MIN32, 1), (MAX32, MAX32), (1, MAX32),
        (MIN32, MAX32), (MAX32, MIN32), (MIN32, MIN32), (0x16A09E66, 0x20000000),
        (0x10000, 0x20000), (-0x10000, 0x20000), (0x7FFFFFFF, 0x40000000), (0, 9),
    ], 25)


def frac_sqrt_args(spread):
    fixed = [
        0, 1, 2, 3, 4, 0x10000000, 0x20000000, 0x40000000, 0x80000000, 0xC0000000,
        0xFFFFFFFF, 0xFFFFFFFE, 65535 * 65535, 65535 * 65535 - 1, 65535 * 65535 + 1,
        4096 * 4096, 4096 * 4096 - 1, 0x3FFFFFFF, 0x40000001, 0x7FFFFFFF,
    ]
    return [(x,) for x in fixed] + [(spread.unsigned32(),) for _ in range(20)]


def angle_args(spread):
    """Angles over the whole 16.16 range: exact and rounded right angles and
    their neighbours, a sweep through two turns either way, small angles and
    the far ends of the range."""
    fixed = [0, 1, -1, 2, -2, 6, -10, 0x100, -0x100, 0x8000, -0x8000, 0x10000, -0x10000]
    for k in range(-4, 5):
        centre = round(k * math.pi / 2 * 65536)  # k right angles, to the nearest 16.16 step
        fixed += [centre - 1, centre, centre + 1]
    fixed += [TWO_PI, -TWO_PI, 51472, -51472, 34315, 68629, 154416, 257360, 360304]
    fixed += [MAX32, MIN32, MAX32 - 1, MIN32 + 1, 0x40000000, -0x40000000]
    sweep = [round(i * 2 * TWO_PI / 40) for i in range(-40, 41)]
    spread_cases = [spread.any_width(32) for _ in range(16)]
    seen = []
    for t in fixed + sweep + spread_cases:
        if t not in seen:
            seen.append(t)
    return [(t,) for t in seen]


def atan2_args(spread):
    fixed = [
        (0, 0), (1, 0), (0, 1), (-1, 0), (0, -1), (1, 1), (-1, 1), (-1, -1), (1, -1),
        (MAX32, MAX32), (MIN32, MIN32), (MIN32, 0), (MIN32, -1), (MIN32, 1), (0, MIN32),
        (0, MAX32), (MAX32, -1), (MAX32, 1), (3, 4), (4, 3), (-3, 4), (-4, -3),
        (0x10000, 0x1BB68), (0x1BB68, 0x10000), (100000, -1), (-100000, -1), (-100000, 1),
    ]
    return binary_cases(spread, fixed, 30)


FUNCTIONS = [
    ("FixMul", fix_mul, fix_mul_args),
    ("FixDiv", fix_div, fix_div_args),
    ("FixRatio", lambda n, d: fix_div(n, d), fix_ratio_args),
    ("FracMul", frac_mul, frac_mul_args),
    ("FracDiv", frac_div, frac_div_args),
    ("FracSqrt", frac_sqrt, frac_sqrt_args),
    ("FracSin", frac_sin, angle_args),
    ("FracCos", frac_cos, angle_args),
    ("FixATan2", fix_atan2, atan2_args),
]


def main():
    rows = []
    left_out = []
    for name, function, arguments in FUNCTIONS:
        spread = Spread(sum(map(ord, name)))
        for args in arguments(spread):
            ties_before = len(TIES)
            try:
                result = function(*args)
                tie = TIES[-1] if len(TIES) > ties_before else None
                rows.append((name, args, result, tie))
            except NearATie:
                left_out.append((name, args))
    out = sys.stdout
    out.write("# Fixed-point cases: name, arguments, expected result, in signed decimal\n")
    out.write("# (FracSqrt's argument is unsigned). Generated by tools/fixmath_cases.py from\n")
    out.write("# the rounding rules written at its top, with exact integers and, for sine,\n")
    out.write("# cosine and arc tangent, the C library's double results rounded half to even.\n")
    out.write("# Do not edit by hand.\n")
    for name, args, result, tie in rows:
        if tie:
            out.write("# Kept, the scaled double is exactly %s (a tie): %s %s\n"
                      % (repr(tie), name, " ".join(map(str, args))))
    for name, args in left_out:
        out.write("# Left out, within two units in the last place of a tie: %s %s\n"
                  % (name, " ".join(map(str, args))))
    if not left_out:
        out.write("# No case was left out for lying within two units in the last place of a tie.\n")
    for name, args, result, _ in rows:
        out.write("%s %s %d\n" % (name, " ".join(map(str, args)), result))


if __name__ == "__main__":
    main()
