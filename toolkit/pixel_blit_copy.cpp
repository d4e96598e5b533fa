// Copies between maps: plain, masked, stretched, blended and through a combine procedure.
#include "toolkit/pixel_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "toolkit/geometry_internal.h"
#include "toolkit/pixel_blit_internal.h"
#include "toolkit/pixel_mix_rows.h"

using geometry_internal::trunc_to_int32;
using pixel_blit_internal::has_pixels;
using pixel_blit_internal::map_bounds;
using pixel_blit_internal::pixel_address;

namespace {

// Moves the edges of `r` by the moves from `before` to `after` of the other rect, scaled by
// r's size over `before`'s; the right and bottom rounded up when `round_up`.
void follow_edges(PixRect* r, const PixRect& before, const PixRect& after, bool round_up)
{
    // Equal sizes move by whole pixels, with no rounding, so a plain copy's two rects still have
    // equal sizes after clipping.
    if (r->SameSize(before)) {
        *r = {r->left + (after.left - before.left), r->top + (after.top - before.top),
              r->right + (after.right - before.right), r->bottom + (after.bottom - before.bottom)};
        return;
    }
    // `before` must not be empty, as its width and height are divisors; clip_copy_rects ensures
    // this by intersecting that rect successfully first.
    const double sx = (double(r->right) - r->left) / (double(before.right) - before.left);
    const double sy = (double(r->bottom) - r->top) / (double(before.bottom) - before.top);
    // Just under one, so that truncation rounds a non-negative fraction up but leaves a whole
    // number alone: 6.5 becomes 7, 6.0 stays 6. A partly covered source pixel is thus kept at the
    // right and bottom.
    const double up = round_up ? 0.99999 : 0.0;
    *r = {trunc_to_int32(r->left + (after.left - before.left) * sx),
          trunc_to_int32(r->top + (after.top - before.top) * sy),
          trunc_to_int32(r->right + (after.right - before.right) * sx + up),
          trunc_to_int32(r->bottom + (after.bottom - before.bottom) * sy + up)};
}

// Calls fn(destination row, source row) for each row pair; when both rects lie in the same
// memory, in the order that reads every source row before it is overwritten.
template <class Fn>
void for_row_pairs(const PixelMapView& source, const PixRect& from, const PixelMapView& destination,
                   const PixRect& to, Fn&& fn)
{
    const int32_t rows = from.bottom - from.top;
    // Moving down within one map must start at the last row, or the first rows written would
    // destroy source rows still to be read. Rows at equal height may still overlap sideways, which
    // the callback has to cope with: the plain copies use memmove, the mixing ones a scratch row.
    const bool from_bottom = source.base == destination.base && to.top > from.top;
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t i = from_bottom ? rows - 1 - k : k;
        fn(pixel_address(destination, to.left, to.top + i), pixel_address(source, from.left, from.top + i),
           from.top + i);
    }
}

// for_row_pairs for the mixing copies, whose row kernels must not see overlapping rows: when
// both rects lie in the same memory, each source row is read into a scratch row first.
template <class Fn>
void for_mixed_row_pairs(const PixelMapView& source, const PixRect& from, const PixelMapView& destination,
                         const PixRect& to, Fn&& fn)
{
    if (source.base != destination.base) {
        for_row_pairs(source, from, destination, to, fn);
        return;
    }
    // One scratch row serves all pairs, because each is consumed before the next is read; the
    // order of for_row_pairs protects the rows not yet read.
    const auto bytes = static_cast<size_t>(from.right - from.left) * size_t(source.bytesPerPixel);
    std::vector<uint8_t> scratch(bytes);
    for_row_pairs(source, from, destination, to, [&](uint8_t* dr, const uint8_t* sr, int32_t y) {
        std::memcpy(scratch.data(), sr, bytes);
        fn(dr, scratch.data(), y);
    });
}

// Mixing works on whole bytes, so each channel must fill one. In a 5-5-5 pixel green straddles the
// two bytes, and mixing them separately would corrupt it.
bool byte_mixable(const PixelMapView& map)
{
    return map.bytesPerPixel == 1 || map.bytesPerPixel == 4;
}

// One row of a stretch: `count` pixels from `source` at 16.16 steps, each the mix of the two
// neighbouring source pixels by the high byte of the fraction.
void stretch_row(uint8_t* out, const uint8_t* source, int32_t source_width, int32_t count, int32_t step,
                 int32_t bpp)
{
    for (int32_t i = 0; i < count; ++i) {
        // With step = (source width << 16) / count rounded down, the last position stays below
        // source width << 16, so x0 is a valid index. The product is formed in 64 bits because it
        // can exceed 32.
        const int64_t position = int64_t(i) * step;
        const int32_t x0 = int32_t(position >> 16);
        // The last source pixel has no right neighbour and is mixed with itself. Two pixels
        // stretched to four have step 32768: x0 is 0, 0, 1, 1 and f is 0, 128, 0, 128, giving the
        // first pixel, the midpoint, then the second pixel twice.
        const int32_t x1 = std::min(x0 + 1, source_width - 1);
        const uint32_t f = uint32_t(position >> 8) & 0xFF;
        for (int32_t k = 0; k < bpp; ++k)
            out[i * bpp + k] = mix_byte(source[x0 * bpp + k], source[x1 * bpp + k], f);
    }
}

} // namespace

// Works in two rounds: the source is clipped and the destination follows, then the destination is
// clipped and the source follows. On failure the rects may already be partly changed, so callers
// pass copies and drop them.
bool clip_copy_rects(PixRect* s, const PixRect& s_limit, PixRect* d, const PixRect& d_limit)
{
    const PixRect s_before = *s;
    PixRect s_clipped = *s;
    if (!s_clipped.IntersectNonEmpty(s_limit, true))
        return false;
    // follow_edges needs the source rect as it was before clipping, both for the distance each
    // edge moved and for the scale.
    if (s_clipped != s_before)
        follow_edges(d, s_before, s_clipped, false);
    *s = s_clipped;
    const PixRect d_before = *d;
    PixRect d_clipped = *d;
    if (!d_clipped.IntersectNonEmpty(d_limit, true))
        return false;
    if (d_clipped == d_before)
        return true;
    follow_edges(s, d_before, d_clipped, true);
    *d = d_clipped;
    // Rounding the right and bottom up can push the source past its limit again, so it is clipped
    // once more. The destination does not follow this last step.
    return s->IntersectNonEmpty(s_limit, true);
}

bool pixel_maps_same_format(const PixelMapView& a, const PixelMapView& b)
{
    return a.base && b.base && a.depth == b.depth && a.bytesPerPixel == b.bytesPerPixel;
}

bool pixel_maps_same_geometry(const PixelMapView& a, const PixelMapView& b)
{
    return a.base == b.base && a.width == b.width && a.height == b.height && a.depth == b.depth &&
           a.topDown == b.topDown;
}

// Narrows the object's limits to the maps on local copies, then clips both rects against them.
// Once it succeeds, every pixel in either rect lies inside its map, which the row loops rely on
// since they make no further range checks.
bool TQZPixelFX::clip_pair(const PixelMapView& source, PixRect* from, const PixelMapView& destination,
                           PixRect* to) const
{
    PixRect s_limit = source_limit;
    PixRect d_limit = dest_limit;
    if (!has_pixels(source) || !has_pixels(destination) || from->IsEmpty() || to->IsEmpty() ||
        !s_limit.IntersectNonEmpty(map_bounds(source), true) ||
        !d_limit.IntersectNonEmpty(map_bounds(destination), true))
        return false;
    return clip_copy_rects(from, s_limit, to, d_limit);
}

bool TQZPixelFX::ScrollRect(PixelMapView& map, const PixRect& rect, int32_t dx, int32_t dy) const
{
    PixRect from = rect;
    PixRect to = rect;
    to.Offset(dx, dy);
    // Both rects are clipped to the map alone; source_limit and dest_limit are not consulted. What
    // is scrolled out of the map is dropped, and the area uncovered keeps its old pixels.
    if (!has_pixels(map) || rect.IsEmpty() || !clip_copy_rects(&from, map_bounds(map), &to, map_bounds(map)))
        return false;
    const size_t bytes = size_t(from.right - from.left) * size_t(map.bytesPerPixel);
    // memmove is needed for a purely horizontal scroll, where source and destination share a row.
    for_row_pairs(map, from, map, to,
                  [bytes](uint8_t* d, const uint8_t* s, int32_t) { std::memmove(d, s, bytes); });
    return true;
}

bool TQZPixelFX::CopyRect(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                          const PixRect& to) const
{
    if (!pixel_maps_same_format(source, destination))
        return false;
    // StretchCopy sends equal sizes back here on the same SameSize test, so the two calls cannot
    // loop.
    if (!from.SameSize(to))
        return StretchCopy(source, from, destination, to);
    PixRect s = from, d = to;
    if (!clip_pair(source, &s, destination, &d))
        return false;
    const size_t bytes = size_t(s.right - s.left) * size_t(source.bytesPerPixel);
    for_row_pairs(source, s, destination, d,
                  [bytes](uint8_t* dr, const uint8_t* sr, int32_t) { std::memmove(dr, sr, bytes); });
    return true;
}

bool TQZPixelFX::CopyRectMasked(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                                const PixRect& to, const PixelMapView& mask) const
{
    if (!pixel_maps_same_format(source, destination) || !byte_mixable(source) || mask.depth != 8 ||
        !from.SameSize(to))
        return false;
    // The mask is addressed in source coordinates, so the source rect is first cut to the mask's
    // bounds. The destination edges then move by the same amounts, which keeps the sizes equal for
    // clip_pair.
    PixRect s = from, d = to;
    if (!s.IntersectNonEmpty(map_bounds(mask), true) || !has_pixels(mask))
        return false;
    d = {to.left + (s.left - from.left), to.top + (s.top - from.top), to.right + (s.right - from.right),
         to.bottom + (s.bottom - from.bottom)};
    if (!clip_pair(source, &s, destination, &d))
        return false;
    const int32_t n = s.right - s.left;
    const int32_t bpp = source.bytesPerPixel;
    // The mask is read from the clipped left edge and from the source row y passed to the
    // callback, so it stays aligned with the source wherever the destination lies.
    const int32_t left = s.left;
    for_mixed_row_pairs(source, s, destination, d, [&](uint8_t* dr, const uint8_t* sr, int32_t y) {
        const uint8_t* m = pixel_address(mask, left, y);
        for (int32_t i = 0; i < n; ++i) {
            // Adds one from 128 upward, so that 255 becomes the full weight 256 and 0 stays 0; 127
            // stays 127 and 128 becomes 129.
            const uint32_t w = m[i] + (m[i] >> 7);
            for (int32_t k = 0; k < bpp; ++k)
                dr[i * bpp + k] = mix_byte(dr[i * bpp + k], sr[i * bpp + k], w);
        }
    });
    return true;
}

bool TQZPixelFX::StretchCopy(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                             const PixRect& to) const
{
    if (!pixel_maps_same_format(source, destination))
        return false;
    if (from.SameSize(to))
        return CopyRect(source, from, destination, to);
    PixRect s = from, d = to;
    if (!byte_mixable(source) || !clip_pair(source, &s, destination, &d))
        return false;
    const int32_t bpp = source.bytesPerPixel;
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    const int32_t dw = d.right - d.left, dh = d.bottom - d.top;
    // The steps come from the clipped sizes. clip_pair has left both rects non-empty, so neither
    // division is by zero.
    const int32_t step_x = int32_t((int64_t(sw) << 16) / dw);
    const int32_t step_y = int32_t((int64_t(sh) << 16) / dh);
    // The two stretched source rows the current output row mixes, kept while it stays on them.
    std::vector<uint8_t> upper(size_t(dw) * size_t(bpp)), lower(upper.size());
    // -1 matches no source row, so the first output row fills both buffers.
    int32_t upper_row = -1, lower_row = -1;
    for (int32_t j = 0; j < dh; ++j) {
        const int64_t position = int64_t(j) * step_y;
        const int32_t y0 = int32_t(position >> 16);
        const int32_t y1 = std::min(y0 + 1, sh - 1);
        if (upper_row != y0) {
            // Moving down one source row turns the old lower row into the new upper one. The row
            // numbers are swapped with the buffers so that each still names what its buffer holds,
            // and the test below then refills the stale lower one.
            if (lower_row == y0)
                std::swap(upper, lower), std::swap(upper_row, lower_row);
            else
                stretch_row(upper.data(), pixel_address(source, s.left, s.top + y0), sw, dw, step_x, bpp);
            upper_row = y0;
        }
        if (lower_row != y1) {
            stretch_row(lower.data(), pixel_address(source, s.left, s.top + y1), sw, dw, step_x, bpp);
            lower_row = y1;
        }
        const uint32_t f = uint32_t(position >> 8) & 0xFF;
        uint8_t* out = pixel_address(destination, d.left, d.top + j);
        // The same fraction scheme as in stretch_row, applied vertically. At the last source row
        // y1 equals y0, so both buffers hold that row and the mix leaves it unchanged.
        for (size_t i = 0; i < upper.size(); ++i)
            out[i] = mix_byte(upper[i], lower[i], f);
    }
    return true;
}

bool TQZPixelFX::ScaledCopy(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                            const FixedPoint& origin, float factor) const
{
    // Written as a negation so that a NaN factor is refused along with zero and negative ones.
    if (!(factor > 0.0f))
        return false;
    // Halves round up: 5 x 0.5 = 2.5 becomes 3. A size that rounds to 0 gives an empty rect, and
    // StretchCopy then answers false.
    const auto scaled = [factor](int32_t size) {
        return trunc_to_int32(std::floor(size * double(factor) + 0.5));
    };
    const PixRect to{origin.x, origin.y, origin.x + scaled(from.right - from.left),
                     origin.y + scaled(from.bottom - from.top)};
    return StretchCopy(source, from, destination, to);
}

bool TQZPixelFX::BlendCopy(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                           const PixRect& to) const
{
    const uint32_t w = weight();
    PixRect s = from, d = to;
    if (w == 0 || !pixel_maps_same_format(source, destination) || !byte_mixable(source) ||
        !from.SameSize(to) || !clip_pair(source, &s, destination, &d))
        return false;
    const int32_t bytes = (s.right - s.left) * source.bytesPerPixel;
    // 16-bit entries, because the full weight of 256 does not fit a byte. All four are equal, so
    // every byte gets the same weight at either pixel size.
    const uint16_t weights[4] = {uint16_t(w), uint16_t(w), uint16_t(w), uint16_t(w)};
    for_mixed_row_pairs(source, s, destination, d,
                        [bytes, &weights](uint8_t* dr, const uint8_t* sr, int32_t) {
                            mix_byte_rows(dr, sr, bytes, weights);
                        });
    return true;
}

bool TQZPixelFX::CopyWithCombine(const PixelMapView& source, const PixRect& from, PixelMapView& destination,
                                 const PixRect& to) const
{
    const uint32_t w = weight();
    PixRect s = from, d = to;
    if (w == 0 || !pixel_maps_same_format(source, destination) || source.depth != 32 || !from.SameSize(to) ||
        !clip_pair(source, &s, destination, &d))
        return false;
    const int32_t n = s.right - s.left;
    const PixelCombineProc proc = combine;
    for_mixed_row_pairs(source, s, destination, d, [n, w, proc](uint8_t* dr, const uint8_t* sr, int32_t) {
        auto* dp = reinterpret_cast<uint32_t*>(dr);
        const auto* sp = reinterpret_cast<const uint32_t*>(sr);
        for (int32_t i = 0; i < n; ++i) {
            // The procedure sees the destination pixel before it is overwritten. Without a
            // procedure the source pixel passes through, which makes this a plain 32-bit blend.
            const uint32_t v = proc ? proc(sp[i], dp[i]) : sp[i];
            // At the full weight the mix would yield v anyway, so it is skipped.
            dp[i] = w == 256 ? v : mix_bytes(dp[i], v, w);
        }
    });
    return true;
}
