// tests/fileio/separations_fixture.h: small 'QWEP' and 'QWMX' resources
// written field by field, for the separations model's tests and fuzz seeds.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "fileio/separations.h"

namespace separations_fixture {

inline void put16(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// A 12-byte extended record: 80-bit big-endian extended, then 2 zero bytes.
inline void put_extended(std::vector<uint8_t>& b, size_t at, double v)
{
    for (size_t i = 0; i < 12; ++i)
        b[at + i] = 0;
    if (v == 0)
        return;
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(v), &exponent);
    const uint64_t bits = uint64_t(std::ldexp(mantissa, 64));
    put16(b, at, (v < 0 ? 0x8000 : 0) | (exponent - 1 + 16383));
    for (int i = 0; i < 8; ++i)
        b[at + 2 + size_t(i)] = uint8_t(bits >> (56 - 8 * i));
}

// Settings: flags, limits, the model name, identity separation curves
// (21 values i / 20 at positions i / 20) and identity output curves.
inline std::vector<uint8_t> settings(uint16_t flags,
                                     const int16_t (&limits)[8] = {0, 100, 0, 100, 0, 100, 0, 100},
                                     const char* model = "Model")
{
    std::vector<uint8_t> b(kQwepSize, 0);
    put16(b, 0, flags);
    for (int i = 0; i < 8; ++i)
        put16(b, size_t(kQwepInkLimitsOffset + 2 * i), limits[i]);
    for (size_t i = 0; model[i]; ++i)
        b[size_t(kQwepModelNameOffset) + i] = uint8_t(model[i]);
    for (int c = 0; c < 4; ++c) {
        const size_t at = size_t(kQwepCurveOffset + c * kQwepCurveSize);
        put16(b, at, 21);
        put_extended(b, at + 2, 0.0);
        put_extended(b, at + 26, 0.05);
        for (int i = 0; i < 21; ++i)
            put_extended(b, at + size_t(kSeparationCurveValuesOffset + 12 * i), i / 20.0);
        for (int i = 0; i < 256; ++i)
            put16(b, size_t(kQwepOutputCurveOffset + c * kQwepOutputCurveSize + 2 * i),
                  int32_t(std::lround(i * 0x7FFF / 255.0)));
    }
    return b;
}

// Y, x, y at `at`.
inline void put_yxy(std::vector<uint8_t>& b, size_t at, double Y, double x, double y)
{
    put_extended(b, at, Y);
    put_extended(b, at + 12, x);
    put_extended(b, at + 24, y);
}

// A model of grid size d whose node (r, g, b) holds `ink(r, g, b, ink)`,
// with the common broadcast primaries, and overprints from ideal inks:
// each ink takes away one channel (black all three) from a white paper.
template <class InkOf> std::vector<uint8_t> model(uint16_t flags, int32_t d, InkOf ink_of)
{
    std::vector<uint8_t> b(size_t(kQwmxGridOffset) + size_t(d * d * d * kQwmxNodeSize), 0);
    put16(b, 0, flags);
    put16(b, size_t(kQwmxGridSizeOffset), d);
    // Ideal inks: the overprint's RGB (in linear light) through the matrix.
    const double m[3][3] = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
    for (int i = 0; i < 16; ++i) {
        double rgb[3] = {(i & 1) ? 0.0 : 1.0, (i & 2) ? 0.0 : 1.0, (i & 4) ? 0.0 : 1.0};
        if (i & 8)
            rgb[0] = rgb[1] = rgb[2] = 0;
        double xyz[3];
        for (int r = 0; r < 3; ++r)
            xyz[r] = m[r][0] * rgb[0] + m[r][1] * rgb[1] + m[r][2] * rgb[2];
        const double sum = xyz[0] + xyz[1] + xyz[2];
        // Black has no chromaticity: the white's, with a tiny Y.
        if (sum < 1e-9)
            put_yxy(b, size_t(kQwmxInkColorsOffset + 36 * i), 0.0, 0.3127, 0.3290);
        else
            put_yxy(b, size_t(kQwmxInkColorsOffset + 36 * i), xyz[1], xyz[0] / sum, xyz[1] / sum);
    }
    put_yxy(b, size_t(kQwmxRgbSpaceOffset), 0.2126, 0.64, 0.33);
    put_yxy(b, size_t(kQwmxRgbSpaceOffset + 36), 0.7152, 0.30, 0.60);
    put_yxy(b, size_t(kQwmxRgbSpaceOffset + 72), 0.0722, 0.15, 0.06);
    put_yxy(b, size_t(kQwmxRgbSpaceOffset + 108), 1.0, 0.3127, 0.3290);
    put_extended(b, size_t(kQwmxGammaOffset), 2.2);
    for (int r = 0; r < d; ++r)
        for (int g = 0; g < d; ++g)
            for (int bl = 0; bl < d; ++bl)
                for (int ink = 0; ink < 4; ++ink)
                    put16(b, size_t(kQwmxGridOffset + (((r * d + g) * d + bl) * 4 + ink) * 2),
                          ink_of(r, g, bl, ink));
    return b;
}

// Cyan 4096 - 4096 r / (d - 1) and the like; black the least of the three.
inline std::vector<uint8_t> linear_model(uint16_t flags, int32_t d)
{
    return model(flags, d, [d](int r, int g, int b, int ink) {
        const int c = 4096 - 4096 * r / (d - 1), m = 4096 - 4096 * g / (d - 1), y = 4096 - 4096 * b / (d - 1);
        return ink == 0 ? c : ink == 1 ? m : ink == 2 ? y : std::min(c, std::min(m, y));
    });
}

} // namespace separations_fixture
