// Anti-aliased lines of one colour.
#include "toolkit/pixel_blit.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/pixel_blit_internal.h"

using pixel_blit_internal::has_pixels;
using pixel_blit_internal::map_bounds;

namespace {

// Red, green and blue moved toward the colour by w / 255 (255 gives the colour); alpha kept.
uint32_t mix_colour_255(uint32_t pixel, uint32_t colour, int32_t w)
{
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t d = int32_t((pixel >> shift) & 0xFF);
        const int32_t c = int32_t((colour >> shift) & 0xFF);
        // The division cuts toward zero and the result stays between d and c, so no channel spills
        // into its neighbour. With d = 200, c = 100 and w = 128, -12800 / 255 gives -50, hence
        // 150.
        out |= uint32_t(d + (c - d) * w / 255) << shift;
    }
    return out;
}

// Both end points must lie inside the map and the optional limit; otherwise nothing is drawn and
// the result is false. A line is not shortened to fit.
bool draw_line(PixelMapView& map, const FixedPoint& a, const FixedPoint& b, uint32_t colour, float opacity,
               const PixRect* limit)
{
    PixRect area = map_bounds(map);
    if (map.depth != 32 || !has_pixels(map) || (limit && !area.IntersectNonEmpty(*limit, true)) ||
        !area.ContainsPointHalfOpen(a) || !area.ContainsPointHalfOpen(b))
        return false;
    const float scale = std::clamp(opacity, 0.0f, 1.0f);
    const auto plot = [&](int32_t x, int32_t y, int32_t w) {
        const int32_t weight = int32_t(float(w) * scale);
        // The second pixel of a pair can fall just outside the area even when both end points are
        // inside, so each pixel is tested.
        if (weight <= 0 || !area.ContainsPointHalfOpen({x, y}))
            return;
        uint32_t& p = pixel_rows::row<uint32_t>(map, y)[x];
        p = mix_colour_255(p, colour, weight);
    };
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    // Stepping along the longer axis keeps the other axis from moving more than one pixel per
    // step, so the line has no gaps.
    const bool x_major = std::abs(dx) >= std::abs(dy);
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    // Coinciding end points are drawn as one pixel here, because steps is the divisor below.
    if (steps == 0) {
        plot(a.x, a.y, 255);
        return true;
    }
    const int32_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t minor_delta = x_major ? dy : dx;
    // The slope is in 65536ths of a pixel, held in 64 bits so that large coordinates do not
    // overflow. From (0, 0) to (4, 1) it is 16384; at i = 1 the fraction's high byte is 64, so row
    // 0 takes 191 and row 1 takes 64.
    const int64_t gradient = minor_delta * 65536 / steps;
    const int64_t minor_start = int64_t(x_major ? a.y : a.x) * 65536;
    // The bound is inclusive so that both end points are drawn.
    for (int32_t i = 0; i <= steps; ++i) {
        const int64_t position = minor_start + gradient * i;
        const int32_t minor = int32_t(position >> 16);
        // The high byte of the fraction: how much of the colour the second pixel takes.
        const int32_t w = int32_t((position & 0xFFFF) >> 8);
        const int32_t major = (x_major ? a.x : a.y) + i * major_step;
        if (x_major) {
            plot(major, minor, 255 - w);
            plot(major, minor + 1, w);
        } else {
            plot(minor, major, 255 - w);
            plot(minor + 1, major, w);
        }
    }
    return true;
}

} // namespace

bool TQZPixelFX::DrawLine(PixelMapView& map, const FixedPoint& a, const FixedPoint& b, uint32_t colour,
                          const PixRect* limit) const
{
    return draw_line(map, a, b, colour, 1.0f, limit);
}

bool TQZPixelFX::DrawLineWithOpacity(PixelMapView& map, const FixedPoint& a, const FixedPoint& b,
                                     uint32_t colour, float opacity, const PixRect* limit) const
{
    return draw_line(map, a, b, colour, opacity, limit);
}
