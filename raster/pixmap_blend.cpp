// Rectangle blends, composites and fills of pixel maps.
#include "raster/pixmap.h"

#include <algorithm>

#include "raster/pixmap_internal.h"

using namespace pixmap_detail;

namespace {

// Combines the 32-bit pixels of one map rectangle with another, or fills and tints a rectangle in
// place. The two-map operations hand a per-pixel function to the shared row walk, which tests the
// rectangles first and does nothing when a test fails, so the pixel functions need no bounds
// checks. To the composites, a source pixel's top byte is its transparency: 0 is opaque and 255
// leaves the destination alone. Pixels that go through the 15-bit mix come out with top byte 0,
// while the tint keeps the byte it finds.
constexpr uint32_t kTopByte = 0xFF000000;
constexpr uint32_t kWhite = 0x00FFFFFF;

// d + ((s - d) x w15 + 0x4000) >> 15 in red, green and blue (w15 a 15-bit
// weight, the shift arithmetic); the top byte of the result is 0.
inline uint32_t mix_toward_15(uint32_t d, uint32_t s, int32_t w15)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t dc = int32_t((d >> shift) & 0xFF);
        const int32_t sc = int32_t((s >> shift) & 0xFF);
        // At w15 = 32767 a channel still lands exactly on the source: from 0 to 255 the step is
        // (255 x 32767 + 16384) >> 15 = 255, and from 255 to 0 it is -255. The sum stays between
        // dc and sc, so it needs no clamp before the shift.
        out |= uint32_t(dc + (((sc - dc) * w15 + 0x4000) >> 15)) << shift;
    }
    return out;
}

// The weight of a source pixel of transparency t: (65535 - 257 t) >> 1.
inline int32_t opaque_weight_15(uint32_t pixel)
{
    // Transparency 0 gives 32767, 128 gives 16319 and 255 gives exactly 0.
    return (65535 - 257 * int32_t(pixel >> 24)) >> 1;
}

// Applies f(source pixel, destination pixel) -> new destination pixel along a row.
template <class S, class F> void map_row(const S* s, uint32_t* d, int32_t count, F f)
{
    for (int32_t x = 0; x < count; ++x)
        d[x] = f(s[x], d[x]);
}

template <class F>
void blend_rects(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                 const OktRect* destination_rect, F f)
{
    for_each_rect_row<uint32_t, uint32_t>(
        source, source_rect, destination, destination_rect,
        [&](const uint32_t* s, uint32_t* d, int32_t count) { map_row(s, d, count, f); });
}

} // namespace

void pixmap_blend_rect(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                       const OktRect* destination_rect, uint16_t weight)
{
    // Halving brings the weight into 0 to 32767, the range the mix works in. The source's
    // transparency plays no part here.
    const int32_t w15 = weight >> 1;
    blend_rects(source, source_rect, destination, destination_rect,
                [w15](uint32_t s, uint32_t d) { return mix_toward_15(d, s, w15); });
}

void pixmap_composite_rect(PixelMapHandle source, const OktRect* source_rect, PixelMapHandle destination,
                           const OktRect* destination_rect)
{
    blend_rects(source, source_rect, destination, destination_rect, [](uint32_t s, uint32_t d) {
        const uint32_t t = s >> 24;
        if (t == 0)
            return s;
        // Returning d whole keeps its top byte, which the mix would clear even at weight 0.
        if (t == 255)
            return d;
        return mix_toward_15(d, s, opaque_weight_15(s));
    });
}

void pixmap_composite_rect_opacity(PixelMapHandle source, const OktRect* source_rect,
                                   PixelMapHandle destination, const OktRect* destination_rect,
                                   uint16_t opacity)
{
    blend_rects(source, source_rect, destination, destination_rect, [opacity](uint32_t s, uint32_t d) {
        if (s >> 24 == 255)
            return d;
        // The largest product, 32767 x 65535 = 2147385345, just fits in 32 signed bits. Full
        // opacity turns 32767 into 32766, which still rounds to the source colour.
        return mix_toward_15(d, s, (opaque_weight_15(s) * int32_t(opacity)) >> 16);
    });
}

void pixmap_shade_by_mask8(PixelMapHandle mask, const OktRect* mask_rect, PixelMapHandle destination,
                           const OktRect* destination_rect, uint16_t opacity)
{
    const auto shade = [opacity](uint8_t m, uint32_t d) {
        if (m == 255)
            return d;
        // g is the share of the destination's brightness that stays. Mask 0 at opacity 65535
        // leaves g = 1, which rounds 255 down to 0; opacity 0 leaves g = 32767, which changes no
        // channel.
        const int32_t g = 0x7FFF - int32_t((int64_t(opacity) * ((65535 - 257 * int32_t(m)) >> 1)) / 65536);
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= uint32_t(((int32_t((d >> shift) & 0xFF) * g + 0x4000) >> 15)) << shift;
        return out;
    };
    for_each_rect_row<uint8_t, uint32_t>(
        mask, mask_rect, destination, destination_rect,
        [&](const uint8_t* m, uint32_t* d, int32_t count) { map_row(m, d, count, shade); });
}

void pixmap_fill_rect(PixelMapHandle map, const OktRect* rect, uint32_t value)
{
    for_each_rect_row<uint32_t>(
        map, rect, [value](uint32_t* row, int32_t count) { std::fill(row, row + count, value); });
}

// The rectangle is tested like every other: a tint reaching outside the map
// would write outside its block.
void pixmap_tint_rect(PixelMapHandle map, const OktRect* rect, uint32_t color, uint16_t weight)
{
    for_each_rect_row<uint32_t>(map, rect, [color, weight](uint32_t* row, int32_t count) {
        for (int32_t x = 0; x < count; ++x) {
            uint32_t out = row[x] & kTopByte;
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t c = int32_t((row[x] >> shift) & 0xFF);
                const int32_t target = int32_t((color >> shift) & 0xFF);
                // The shift rounds down with no half added, so at weight 65535 a channel going
                // from 0 toward 255 stops at 254, while one going from 255 toward 0 arrives.
                out |= uint32_t(c + (((target - c) * int32_t(weight)) >> 16)) << shift;
            }
            row[x] = out;
        }
    });
}

void pixmap_transparent_to_white(PixelMapHandle source, const OktRect* source_rect,
                                 PixelMapHandle destination, OktPoint destination_top_left)
{
    // The rectangle is read just below, before the row walk gets to test it for null.
    if (source_rect == nullptr)
        return;
    // Taking the size from the source makes the two rectangles match. A bottom or right edge past
    // 32767 wraps to a negative number, which the rectangle test then rejects.
    const OktRect destination_rect{
        destination_top_left.v, destination_top_left.h,
        int16_t(destination_top_left.v + (source_rect->bottom - source_rect->top)),
        int16_t(destination_top_left.h + (source_rect->right - source_rect->left))};
    // A transparency of even 1 writes opaque white; under opaque source pixels the destination
    // stays as it is.
    blend_rects(source, source_rect, destination, &destination_rect,
                [](uint32_t s, uint32_t d) { return (s & kTopByte) != 0 ? kWhite : d; });
}
