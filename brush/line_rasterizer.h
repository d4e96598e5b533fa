// brush/line_rasterizer.h: one-pixel-wide anti-aliased lines inside one tile,
// the kernels under the segment renderer (brush/segment_renderer.h).
//
// SegmentRenderer::RasterizeSteep walks the rows of a segment with
// |dy| >= |dx|, SegmentRenderer::RasterizeShallow the columns of one with
// |dx| > |dy|; both are defined in brush/line_rasterizer.cpp. Across a row the
// line covers [X - h, X + h), X its position at the row's top edge and h the
// half-width that makes its perpendicular width one pixel, so a row touches at
// most three pixels. Each touched pixel gets an exact area coverage in 1/256
// of a pixel; the rows at the segment's ends get their covered fraction only,
// and the row where a segment starts is compensated for what the previous
// segment of the same bristle laid there, so consecutive segments join without
// a seam. The coverage then deposits the row's colour (interpolated along the
// segment, or given per row by the renderer's row procedure) into the bound
// plane: a colour or depth pixel, the mask byte of a colour pixel, a selection
// byte, or the pigment and water of a water-colour layer; or, when picking up,
// weights the pixels summed into the renderer's pick-up sums
// (SegmentRenderer::PickUpPixel and PickUpByte, also defined here).
//
// Fixed point is 16.16 throughout; a float becomes 16.16 by x 65536 + 0.5
// truncated toward zero. User-interface thread only.
#pragma once
#include <cmath>
#include <cstdint>

// The pigment word of a water-colour layer's wet plane: three 10-bit optical
// densities, red in bits 20..29, green 10..19, blue 0..9.
constexpr uint32_t kPigmentDensityMax = 1023;

// Adds the density of `color`'s red, green and blue bytes (the to-linear
// blend table, scaled by `coverage` 0..0xFFFF) to the three densities of the
// pigment word; each sum is clamped to 0..1023, bits 30 and 31 are zero.
uint32_t add_pigment_linear(uint32_t color, uint32_t word, uint32_t coverage);

// The water plane's value after a deposit of `coverage` (0..0xFFFF):
// water + coverage x the current variant's wetness / 65536, in single precision.
float add_water(float water, uint32_t coverage);

// 16.16 of a float: x 65536, + 0.5, truncated toward zero. A value beyond the
// 32-bit range saturates and NaN gives 0, so no conversion is undefined.
inline int32_t line_fix(float value)
{
    const double scaled = static_cast<double>(value) * 65536.0 + 0.5;
    if (!(scaled > -2147483648.0))
        return std::isnan(scaled) ? 0 : INT32_MIN;
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(scaled); // truncates toward zero
}
