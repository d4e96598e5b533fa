// raster/pixel_map_view16.cpp: the 5-5-5 views' mix toward a colour and their
// compositing: the 16-bit rows applied view by view, and over compositing
// through an 8-bit coverage view.
#include "raster/pixel_map_view.h"

#include <algorithm>

#include "raster/pixel_map_view_internal.h"
#include "raster/row_composite16.h"

namespace {

using view_rows::RowCursor;

constexpr uint16_t kFlag = 0x8000;

// The new paint over a pixel at opacity alpha (0..255). An uncovered pixel
// (flag clear) takes the paint outright and counts as covered from half
// opacity on; a covered one moves toward it by alpha / 255 and stays covered.
uint16_t over16(uint16_t d, uint16_t s, int32_t alpha)
{
    if (alpha == 0)
        return d;
    if (alpha == 255 || !(d & kFlag))
        return uint16_t((s & 0x7FFF) | (alpha >= 128 ? kFlag : 0));
    uint32_t result = kFlag;
    for (const ChannelField field : Pixel555Format::kColor) {
        const int32_t v = channel_of(d, field);
        result |= place_channel(v + (((channel_of(s, field) - v) * alpha * 257 + 0x8000) >> 16), field);
    }
    return uint16_t(result);
}

// The paint of the over compositing: a source view's rows, or one colour.
struct SourceRows {
    RowCursor<const uint16_t> rows;
    uint16_t at(int32_t x) const { return rows.get()[x]; }
    void next() { rows.next(); }
};
struct ColorRows {
    uint16_t color;
    uint16_t at(int32_t) const { return color; }
    void next() {}
};

// over16 for every pixel of `coverage`'s size.
template <class Paint>
void composite_over16(const PixelMapView& target, const PixelMapView& coverage, int32_t opacity, Paint paint)
{
    RowCursor<uint16_t> t(target);
    RowCursor<const uint8_t> c(coverage);
    for (int32_t y = 0; y < coverage.height; ++y, t.next(), c.next(), paint.next()) {
        uint16_t* d = t.get();
        const uint8_t* k = c.get();
        for (int32_t x = 0; x < coverage.width; ++x)
            d[x] = over16(d[x], paint.at(x), (opacity * k[x] + 0x8000) >> 16);
    }
}

} // namespace

void PixelMapView::MixToward16(uint16_t color, int32_t weight)
{
    const auto w = uint16_t(std::clamp(weight, 0, 0xFFFF));
    view_rows::map_pixels<uint16_t>(*this, [&](uint16_t p) { return mix_colors555_weight(p, color, w); });
}

void PixelMapView::CompositeRows16Cov8(const PixelMapView& coverage, PixelMapView* target, int16_t method,
                                       int32_t opacity) const
{
    view_rows::for_each_row_triple<const uint16_t, const uint8_t, uint16_t>(
        *this, coverage, *target, width, height,
        [&](const uint16_t* source, const uint8_t* cov, uint16_t* destination, int32_t count) {
            composite_row16_cov8(method, opacity, destination, source, cov, int16_t(count));
        });
}

void PixelMapView::CompositeRows16Flag(PixelMapView* target, int16_t method, int32_t opacity) const
{
    view_rows::for_each_row_pair<const uint16_t, uint16_t>(
        *this, *target, width, height, [&](const uint16_t* s, uint16_t* t, int32_t count) {
            composite_row16_flag(method, opacity, t, s, int16_t(count));
        });
}

void PixelMapView::CompositeColorRows16Flag(PixelMapView* target, int16_t method, int32_t opacity,
                                            uint16_t color) const
{
    view_rows::for_each_row_pair<const uint16_t, uint16_t>(
        *this, *target, width, height, [&](const uint16_t* mask, uint16_t* t, int32_t count) {
            composite_color_row16_flagrow(method, opacity, t, mask, int16_t(count), color);
        });
}

void PixelMapView::CompositeOver16Cov8(const PixelMapView& source, const PixelMapView& coverage,
                                       int32_t opacity)
{
    composite_over16(*this, coverage, opacity, SourceRows{RowCursor<const uint16_t>(source)});
}

void PixelMapView::CompositeColorOver16Cov8(const PixelMapView& coverage, int32_t opacity, uint16_t color)
{
    composite_over16(*this, coverage, opacity, ColorRows{color});
}
