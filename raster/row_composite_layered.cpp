// raster/row_composite_layered.cpp: paint laid behind or over the existing
// paint of a row whose top byte is transparency, the opacities of the two
// united in the top byte.
#include "raster/row_composite.h"

#include "raster/row_composite_internal.h"

#include <algorithm>

namespace row_composite {
namespace {

// Paint sources: the new paint's word at pixel i.
struct PaintRow {
    const uint32_t* row;
    uint32_t operator[](int32_t i) const { return row[i]; }
};
struct PaintColour {
    uint32_t color;
    uint32_t operator[](int32_t) const { return color; }
};

// The new paint's opacity before the row's opacity scales it.
struct AlphaBytes {
    const uint8_t* c;
    uint32_t operator()(int32_t i) const { return c[i]; }
};
struct AlphaInverseTop {
    const uint32_t* row;
    uint32_t operator()(int32_t i) const { return 255 - (row[i] >> 24); }
};
struct AlphaFull {
    uint32_t operator()(int32_t) const { return 255; }
};

uint32_t with_transparency(uint32_t colour, int32_t opacity_byte)
{
    return (colour & 0x00FFFFFFu) | uint32_t(255 - opacity_byte) << 24;
}

// Each channel d + ((v x (s - d) + 0x8000) >> 16), v a 16.16 weight up to
// 1.0; the top byte of the result is 0.
uint32_t step_channels16(uint32_t d, uint32_t s, int32_t v)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t cd = channel(d, shift);
        out |= uint32_t(cd + ((v * (channel(s, shift) - cd) + 0x8000) >> 16)) << shift;
    }
    return out;
}

// Behind: the paint fills the transparent part of each pixel in proportion
// to how much of it is left. Opacities above 1.0 are outside the contract;
// the paint's opacity is limited to a byte, so they act as 1.0 would.
template <class Paint, class Alpha>
void behind_span(uint32_t* dst, Paint paint, Alpha alpha, int32_t opacity, int32_t count)
{
    if (opacity == 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t d = dst[i];
        const auto t = int32_t(d >> 24);
        const auto raw = int32_t(alpha(i));
        if (t == 0 || raw == 0)
            continue;
        const int32_t a =
            opacity == engine_composite::kFullOpacity ? raw : std::clamp((opacity * raw) >> 16, 0, 255);
        if (t == 255) {
            dst[i] = with_transparency(paint[i], a);
        } else if (a == 255) {
            dst[i] = mix(d, paint[i], t * 257) & 0x00FFFFFFu;
        } else if (a != 0) {
            const int32_t o = 255 - t;
            const int32_t e = a + o - ((a * o * 257) >> 16);
            dst[i] = with_transparency(mix(d, paint[i], ((e - o) << 16) / e), e);
        }
    }
}

// Over: the paint covers the existing paint by its opacity.
template <class Paint>
void over_span(uint32_t* dst, Paint paint, const uint8_t* coverage, int32_t opacity, int32_t count)
{
    if (opacity == 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t a = std::clamp((opacity * int32_t(coverage[i]) + 0x8000) >> 16, 0, 255);
        if (a == 0)
            continue;
        const uint32_t d = dst[i];
        const auto t = int32_t(d >> 24);
        if (a == 255 || t == 255) {
            dst[i] = with_transparency(paint[i], a);
        } else if (t == 0) {
            dst[i] = step_channels16(d, paint[i], a * 257);
        } else {
            const int32_t e = a + (((255 - a) * (255 - t) * 257) >> 16);
            dst[i] = with_transparency(step_channels16(d, paint[i], (a << 16) / e), e);
        }
    }
}

} // namespace

void over_row_composite_cov8(int32_t opacity, uint32_t* dst, const uint32_t* src, const uint8_t* coverage,
                             int16_t count)
{
    over_span(dst, PaintRow{src}, coverage, opacity, count);
}

void over_row_composite_color_cov8(int32_t opacity, uint32_t* dst, uint32_t color, const uint8_t* coverage,
                                   int16_t count)
{
    over_span(dst, PaintColour{color}, coverage, opacity, count);
}

} // namespace row_composite

using namespace row_composite;

void mask_row_composite_cov8(int32_t opacity, uint32_t* dst, const uint32_t* src, const uint8_t* coverage,
                             int16_t count)
{
    behind_span(dst, PaintRow{src}, AlphaBytes{coverage}, opacity, count);
}

void mask_row_composite(int32_t opacity, uint32_t* dst, const uint32_t* src, int16_t count)
{
    behind_span(dst, PaintRow{src}, AlphaInverseTop{src}, opacity, count);
}

void mask_row_composite_color_cov8(int32_t opacity, uint32_t* dst, uint32_t color, const uint8_t* coverage,
                                   int16_t count)
{
    behind_span(dst, PaintColour{color}, AlphaBytes{coverage}, opacity, count);
}

void mask_row_composite_color(int32_t opacity, uint32_t* dst, uint32_t color, int16_t count)
{
    behind_span(dst, PaintColour{color}, AlphaFull{}, opacity, count);
}
