// raster/coverage_blur_passes.h: the passes of the coverage blurs, written
// once over the pixel kind of the view (8-bit coverage, 32-bit packed,
// 5-5-5).
//
// A kind lists its channels (every channel is smoothed on its own), the
// bits a result keeps from the pixel it replaces, the value of a neighbour
// outside the view, and how a pair-sample block that starts outside the
// view is read: as zeros (8-bit), or from the nearest edge pixel with the
// edge mark applied (32-bit and 5-5-5). Passes run a row at a time; the
// horizontal taps read a copy of the row padded with outside pixels.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "raster/coverage_blur.h"
#include "raster/pixel_map_view_internal.h"

namespace coverage_blur {

inline bool in_range(int32_t i, int32_t count)
{
    return uint32_t(i) < uint32_t(count);
}

// The pixel whose channels move the fraction f / 65536 of the way toward
// target(channel index, field); bits outside the channels come from `pixel`
// as the kind keeps them. f = 0x10000 gives the target itself.
template <class K, class Target> typename K::Pixel toward(typename K::Pixel pixel, int32_t f, Target&& target)
{
    uint32_t out = pixel & K::kKeep;
    for (int32_t c = 0; c < K::kCount; ++c) {
        const ChannelField field = K::kChannels[c];
        const int32_t v = channel_of(pixel, field);
        out |= place_channel(v + (((target(c, field) - v) * f) >> 16), field);
    }
    return typename K::Pixel(out);
}

template <class K>
int32_t taps121(typename K::Pixel a, typename K::Pixel b, typename K::Pixel c, ChannelField field)
{
    return (channel_of(a, field) + 2 * channel_of(b, field) + channel_of(c, field)) >> 2;
}

// A vertical 1-2-1 pass of step s from v into t, then each pixel of v the
// fraction f of the way toward the horizontal 1-2-1 value of t (0x10000: a
// full pass). Neighbours outside count as K::kOutside, so a step beyond
// half the view reads no memory outside it either.
template <class K> void smooth_step(PixelMapView& v, PixelMapView& t, int16_t step, int32_t f)
{
    using P = typename K::Pixel;
    const int32_t w = v.width;
    const int32_t h = v.height;
    const int32_t s = step < 0 ? -int32_t(step) : step; // the taps are symmetric
    const std::vector<P> outside(size_t(std::max(w, 0)), K::kOutside);
    for (int32_t y = 0; y < h; ++y) {
        const P* up = in_range(y - s, h) ? view_rows::row<P>(v, y - s) : outside.data();
        const P* mid = view_rows::row<P>(v, y);
        const P* down = in_range(y + s, h) ? view_rows::row<P>(v, y + s) : outside.data();
        P* out = view_rows::row<P>(t, y);
        for (int32_t x = 0; x < w; ++x)
            out[x] = toward<K>(mid[x], 0x10000, [&](int32_t, ChannelField field) {
                return taps121<K>(up[x], mid[x], down[x], field);
            });
    }
    std::vector<P> line(size_t(std::max(w, 0)) + 2 * size_t(s), K::kOutside);
    for (int32_t y = 0; y < h; ++y) {
        const P* source = view_rows::row<P>(t, y);
        std::copy(source, source + w, line.begin() + s);
        P* out = view_rows::row<P>(v, y);
        const P* taps = line.data();
        for (int32_t x = 0; x < w; ++x)
            out[x] = toward<K>(out[x], f, [&](int32_t, ChannelField field) {
                return taps121<K>(taps[x], taps[x + s], taps[x + 2 * s], field);
            });
    }
}

// The four pixels of a pair-sample block from (x, y): start, right, below,
// below right.
template <class K> void load_block(const PixelMapView& v, int32_t x, int32_t y, typename K::Pixel block[4])
{
    using P = typename K::Pixel;
    const int32_t w = v.width;
    const int32_t h = v.height;
    if constexpr (!K::kRepeatEdges) {
        if (!in_range(x, w) || !in_range(y, h)) {
            std::fill(block, block + 4, K::kOutside);
            return;
        }
        const bool right = x + 1 < w;
        const bool below = y + 1 < h;
        const P* row = view_rows::row<P>(v, y);
        const P* next = below ? view_rows::row<P>(v, y + 1) : nullptr;
        block[0] = row[x];
        block[1] = right ? row[x + 1] : K::kOutside;
        block[2] = below ? next[x] : K::kOutside;
        block[3] = right && below ? next[x + 1] : K::kOutside;
    } else {
        if (w <= 0 || h <= 0) {
            std::fill(block, block + 4, K::kOutside);
            return;
        }
        const int32_t x0 = std::clamp(x, 0, w - 1);
        const int32_t y0 = std::clamp(y, 0, h - 1);
        const bool moved = x0 != x || y0 != y;
        const bool repeat_x = x0 + 1 >= w;
        const bool repeat_y = y0 + 1 >= h;
        const P* row = view_rows::row<P>(v, y0);
        const P* next = view_rows::row<P>(v, repeat_y ? y0 : y0 + 1);
        const int32_t x1 = repeat_x ? x0 : x0 + 1;
        const auto mark = [](P p, bool edge) { return edge ? P(p | K::kEdgeMark) : p; };
        block[0] = mark(row[x0], moved);
        block[1] = mark(row[x1], moved || repeat_x);
        block[2] = mark(next[x0], moved || repeat_y);
        block[3] = mark(next[x1], moved || repeat_x || repeat_y);
    }
}

struct AxisTaps {
    int32_t a;
    int32_t b;
    int32_t f;
};

// Block starts on one axis: A toward +offset, B toward -offset; f weighs
// the second pixel of A (and, B entering mirrored, the first of B).
inline AxisTaps axis_taps(int32_t p, int32_t offset)
{
    const uint32_t magnitude = offset < 0 ? 0u - uint32_t(offset) : uint32_t(offset);
    const int32_t i = int32_t(magnitude >> 16);
    const int32_t f = int32_t(magnitude & 0xFFFF);
    if (offset >= 0)
        return {p + i, p - i - 1, f};
    return {p - i - 1, p + i, 65536 - f};
}

// The sum of the bilinear samples at (x, y) + (vx, vy) and (x, y) - (vx,
// vy), per channel, in one interpolation: 0..510 for an 8-bit channel.
template <class K> struct PairSums {
    int32_t sum[K::kCount];
};

template <class K> PairSums<K> pair_sums(const PixelMapView& v, int32_t x, int32_t y, int32_t vx, int32_t vy)
{
    const AxisTaps tx = axis_taps(x, vx);
    const AxisTaps ty = axis_taps(y, vy);
    typename K::Pixel a[4];
    typename K::Pixel b[4];
    load_block<K>(v, tx.a, ty.a, a);
    load_block<K>(v, tx.b, ty.b, b);
    PairSums<K> out;
    for (int32_t c = 0; c < K::kCount; ++c) {
        const ChannelField field = K::kChannels[c];
        const auto at = [field](typename K::Pixel p) { return channel_of(p, field); };
        const int32_t top_left = at(a[0]) + at(b[3]);
        const int32_t bottom_left = at(a[2]) + at(b[1]);
        const int32_t top_right = at(a[1]) + at(b[2]);
        const int32_t bottom_right = at(a[3]) + at(b[0]);
        const int32_t left = top_left + (((bottom_left - top_left) * ty.f) >> 16);
        const int32_t right = top_right + (((bottom_right - top_right) * ty.f) >> 16);
        out.sum[c] = left + (((right - left) * tx.f) >> 16);
    }
    return out;
}

// The pair sample as a pixel, halved per channel (no kept bits).
template <class K>
typename K::Pixel halved_pair(const PixelMapView& v, int32_t x, int32_t y, int32_t vx, int32_t vy)
{
    const PairSums<K> sums = pair_sums<K>(v, x, y, vx, vy);
    uint32_t out = 0;
    for (int32_t c = 0; c < K::kCount; ++c)
        out |= place_channel(sums.sum[c] >> 1, K::kChannels[c]);
    return typename K::Pixel(out);
}

// A directional pass of step s from v into t: each pixel the fraction f of
// the way toward (pair + 2 v) >> 2 (for a halved pair the same as
// (v + pair / 2) >> 1).
template <class K>
void motion_smooth_step(const PixelMapView& v, PixelMapView& t, int16_t step, int32_t angle, int32_t f)
{
    using P = typename K::Pixel;
    const BlurDirection d = blur_direction(angle);
    const int32_t vx = int32_t(step) * d.c;
    const int32_t vy = int32_t(step) * d.s;
    for (int32_t y = 0; y < v.height; ++y) {
        const P* in = view_rows::row<P>(v, y);
        P* out = view_rows::row<P>(t, y);
        for (int32_t x = 0; x < v.width; ++x) {
            const PairSums<K> pair = pair_sums<K>(v, x, y, vx, vy);
            out[x] = toward<K>(in[x], f, [&](int32_t c, ChannelField field) {
                return (pair.sum[c] + 2 * channel_of(in[x], field)) >> 2;
            });
        }
    }
}

// A temporary view of the same kind and size as v, released on leaving.
template <class K> class Temporary {
  public:
    explicit Temporary(const PixelMapView& v) { (view.*K::kCreate)(IntRect{0, 0, v.width, v.height}); }
    ~Temporary() { view.Release(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    PixelMapView view;
};

template <class K> void blur(PixelMapView& v, int32_t radius)
{
    // A negative radius has no logarithm: like 0 it changes nothing.
    if (radius <= 0)
        return;
    Temporary<K> t(v);
    if (t.view.base == nullptr)
        return;
    const BlurPasses passes = blur_passes(radius);
    for (int32_t k = 0; k < passes.whole; ++k)
        smooth_step<K>(v, t.view, int16_t(1 << k), 0x10000);
    smooth_step<K>(v, t.view, passes.last_step, passes.fraction);
}

// Each pass writes the temporary, whose block then becomes the view's.
template <class K> void motion_blur(PixelMapView& v, int32_t radius, int32_t angle)
{
    if (radius <= 0)
        return;
    Temporary<K> t(v);
    if (t.view.base == nullptr)
        return;
    const BlurPasses passes = blur_passes(radius);
    for (int32_t k = 0; k < passes.whole; ++k) {
        motion_smooth_step<K>(v, t.view, int16_t(1 << k), angle, 0x10000);
        std::swap(v.base, t.view.base);
    }
    motion_smooth_step<K>(v, t.view, passes.last_step, angle, passes.fraction);
    std::swap(v.base, t.view.base);
}

} // namespace coverage_blur
