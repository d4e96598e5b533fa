// raster/pixel_map_view_samplers.cpp: the bilinear samplers of 8-, 16- and
// 32-bit views. Only the 8-bit sampler tests the range; the others expect a
// point inside the view.
#include "raster/pixel_map_view.h"

#include "raster/float_helpers.h"
#include "raster/pixel_map_view_internal.h"

namespace {

using view_rows::pixel_at;

// The four pixels around a point: e at it, f to the right, g below and h
// below right.
template <class P> struct Quad {
    P e, f, g, h;
    bool uniform() const { return e == f && e == g && e == h; }
};

// Neighbours beyond the last column or row repeat the edge pixel.
template <class P> Quad<P> clamped_quad(const PixelMapView& view, int32_t x, int32_t y)
{
    const int32_t x1 = x + 1 < view.width ? x + 1 : x;
    const int32_t y1 = y + 1 < view.height ? y + 1 : y;
    return {pixel_at<P>(view, x, y), pixel_at<P>(view, x1, y), pixel_at<P>(view, x, y1),
            pixel_at<P>(view, x1, y1)};
}

// Neighbours beyond the last column or row come from the first.
template <class P> Quad<P> wrapped_quad(const PixelMapView& view, int32_t x, int32_t y)
{
    const int32_t x1 = x + 1 >= view.width ? 0 : x + 1;
    const int32_t y1 = y + 1 >= view.height ? 0 : y + 1;
    return {pixel_at<P>(view, x, y), pixel_at<P>(view, x1, y), pixel_at<P>(view, x, y1),
            pixel_at<P>(view, x1, y1)};
}

// a toward b by a 15-bit weight, rounded.
constexpr int32_t lerp15(int32_t a, int32_t b, int32_t w)
{
    return a + (((b - a) * w + 0x4000) >> 15);
}

// Down each column by the row weight, then across by the column weight, for
// every channel and the top byte or flag bit (a flag interpolates as a
// channel of range 0..1, so it follows the nearer pixels).
template <class Format>
typename Format::Pixel sample_bilinear_wrap(const PixelMapView& view, float x, float y)
{
    using P = typename Format::Pixel;
    const int32_t ix = floor_to_int(x), iy = floor_to_int(y);
    const auto across = int32_t((x - float(ix)) * 32767.0f);
    const auto down = int32_t((y - float(iy)) * 32767.0f);
    const Quad<P> q = wrapped_quad<P>(view, ix, iy);
    uint32_t result = 0;
    const auto mix = [&](ChannelField field) {
        const int32_t left = lerp15(channel_of(q.e, field), channel_of(q.g, field), down);
        const int32_t right = lerp15(channel_of(q.f, field), channel_of(q.h, field), down);
        result |= place_channel(lerp15(left, right, across), field);
    };
    for (const ChannelField field : Format::kColor)
        mix(field);
    mix(Format::kTop);
    return P(result);
}

// Two bytes at a time in the lanes 0x00FF00FF, a toward b by w / 256, truncated.
constexpr uint32_t lerp_lanes(uint32_t a, uint32_t b, uint32_t w)
{
    return ((a * (256 - w) + b * w) >> 8) & 0x00FF00FF;
}

constexpr uint32_t lerp_quad_lanes(uint32_t e, uint32_t f, uint32_t g, uint32_t h, uint32_t fx, uint32_t fy)
{
    return lerp_lanes(lerp_lanes(e, f, fx), lerp_lanes(g, h, fx), fy);
}

// Every byte divided by 4, so that four weighted quarters cannot carry.
constexpr uint32_t quarter_bytes(uint32_t p)
{
    return (p >> 2) & 0x3F3F3F3F;
}

} // namespace

// Weights and sums follow the documented rounding: each step takes the floor.
uint8_t PixelMapView::SampleBilinear8(float x, float y) const
{
    if (!(x >= 0 && y >= 0 && x < float(width) && y < float(height)))
        return 0;
    const int32_t ix = floor_to_int(x), iy = floor_to_int(y);
    const int32_t fx = round_to_int((x - float(ix)) * 65536.0f);
    const int32_t fy = round_to_int((y - float(iy)) * 65536.0f);
    const Quad<uint8_t> q = clamped_quad<uint8_t>(*this, ix, iy);
    const int32_t left = q.e + (((q.g - q.e) * fy) >> 16);
    const int32_t right = q.f + (((q.h - q.f) * fy) >> 16);
    return uint8_t(left + (((right - left) * fx) >> 16));
}

uint32_t PixelMapView::SampleBilinearWrap32(float x, float y, uint32_t* out) const
{
    return *out = sample_bilinear_wrap<Pixel32Format>(*this, x, y);
}

uint16_t PixelMapView::SampleBilinear16(float x, float y, uint16_t* out) const
{
    return *out = sample_bilinear_wrap<Pixel555Format>(*this, x, y);
}

uint32_t PixelMapView::SampleQuarter32(const FixedPoint& point, uint32_t* out) const
{
    const Quad<uint32_t> q = clamped_quad<uint32_t>(*this, point.x >> 16, point.y >> 16);
    if (q.uniform())
        return *out = q.e;
    const uint32_t l = (uint32_t(point.x) >> 14) & 3, m = (uint32_t(point.y) >> 14) & 3;
    const uint32_t upper = ((quarter_bytes(q.e) * (4 - l) + quarter_bytes(q.f) * l) >> 2) & 0x3F3F3F3F;
    const uint32_t lower = ((quarter_bytes(q.g) * (4 - l) + quarter_bytes(q.h) * l) >> 2) & 0x3F3F3F3F;
    return *out = upper * (4 - m) + lower * m;
}

uint32_t PixelMapView::SampleFrac32(const FixedPoint& point, uint32_t* out) const
{
    const Quad<uint32_t> q = clamped_quad<uint32_t>(*this, point.x >> 16, point.y >> 16);
    if (q.uniform())
        return *out = q.e;
    const uint32_t fx = (uint32_t(point.x) >> 8) & 0xFF, fy = (uint32_t(point.y) >> 8) & 0xFF;
    constexpr uint32_t kLanes = 0x00FF00FF;
    const uint32_t even = lerp_quad_lanes(q.e & kLanes, q.f & kLanes, q.g & kLanes, q.h & kLanes, fx, fy);
    const uint32_t odd = lerp_quad_lanes((q.e >> 8) & kLanes, (q.f >> 8) & kLanes, (q.g >> 8) & kLanes,
                                         (q.h >> 8) & kLanes, fx, fy);
    return *out = even | odd << 8;
}
