// raster/row_composite16.cpp: the 5-5-5 compositing rows: one loop per
// method over a source (a row or a colour), a coverage kind and the way full
// opacity stores covered pixels.
#include "raster/row_composite16.h"

#include "raster/coverage_weight.h"
#include "raster/pixel_map_view_internal.h"

namespace {

constexpr int32_t kFull = 0x10000;
constexpr uint16_t kFlag = 0x8000;
constexpr uint16_t kColorBits = 0x7FFF;
constexpr const ChannelField (&kChannels)[3] = Pixel555Format::kColor;

// Each channel of a toward b by a 15-bit weight h, rounded to nearest; the
// flag bit is 0.
uint16_t mix_channels(uint16_t a, uint16_t b, int32_t h)
{
    uint32_t result = 0;
    for (const ChannelField field : kChannels) {
        const int32_t v = channel_of(a, field);
        const int32_t moved = v + (((channel_of(b, field) - v) * h + 0x4000) >> 15);
        result |= place_channel(moved < 0 ? 0 : moved, field);
    }
    return uint16_t(result);
}

// ---- Methods: the pixel each forms from the source and the destination.

struct Normal {
    static constexpr bool kFastAtFullOpacity = true;
    static uint16_t target(uint16_t s, uint16_t) { return s; }
};

// 31 x 31 >> 5 = 30: white over white darkens by a level.
struct Multiply {
    static constexpr bool kFastAtFullOpacity = false;
    static uint16_t target(uint16_t s, uint16_t d)
    {
        uint32_t result = s & kFlag;
        for (const ChannelField field : kChannels)
            result |= place_channel((channel_of(s, field) * channel_of(d, field)) >> 5, field);
        return uint16_t(result);
    }
};

// ---- Sources

struct RowSource {
    const uint16_t* pixels;
    uint16_t at(int32_t i) const { return pixels[i]; }
};

struct ColorSource {
    uint16_t color;
    uint16_t at(int32_t) const { return color; }
};

// ---- Coverage kinds: weight() is the general weight (0 leaves the pixel),
// full_opacity() the coverage the fast path of method 0 uses (0x10000 and
// above store the source, 0 and below leave the pixel).

struct Coverage32 {
    const int32_t* k;
    int32_t weight(int32_t opacity, int32_t i) const { return coverage_weight::from_cov32(opacity, k[i]); }
    int32_t full_opacity(int32_t i) const { return k[i]; }
};

struct Coverage8 {
    const uint8_t* c;
    int32_t weight(int32_t opacity, int32_t i) const { return coverage_weight::from_cov8(opacity, c[i]); }
    int32_t full_opacity(int32_t i) const { return c[i] == 255 ? kFull : c[i] * 257; }
};

struct Transparency8 {
    const uint8_t* t;
    int32_t weight(int32_t opacity, int32_t i) const
    {
        return coverage_weight::from_cov8(opacity, 255u - t[i]);
    }
    int32_t full_opacity(int32_t i) const { return t[i] == 0 ? kFull : (255 - t[i]) * 257; }
};

// Flagged pixels weigh the opacity itself.
struct FlagCoverage {
    const uint16_t* pixels;
    int32_t weight(int32_t opacity, int32_t i) const { return (pixels[i] & kFlag) ? opacity : 0; }
    int32_t full_opacity(int32_t i) const { return (pixels[i] & kFlag) ? kFull : 0; }
};

struct NoCoverage {
    int32_t weight(int32_t opacity, int32_t) const { return opacity; }
    int32_t full_opacity(int32_t) const { return kFull; }
};

// ---- How method 0 at full opacity lays fully and partly covered pixels.

struct StoreSource {
    static uint16_t full(uint16_t s, uint16_t) { return s; }
    static uint16_t partial(uint16_t s, uint16_t d, int32_t coverage) { return mix_pixel16(d, s, coverage); }
};

struct StoreKeepingFlag {
    static uint16_t full(uint16_t s, uint16_t d) { return uint16_t((d & kFlag) | (s & kColorBits)); }
    static uint16_t partial(uint16_t s, uint16_t d, int32_t coverage) { return mix_pixel16(d, s, coverage); }
};

// Partial coverage moves each channel by the floor of its share, without a
// rounding term; toward black the share is taken off instead, so that the
// move rounds toward the old value rather than past it.
struct StoreFlooredMove {
    static uint16_t full(uint16_t s, uint16_t) { return s; }
    static uint16_t partial(uint16_t s, uint16_t d, int32_t coverage)
    {
        const int32_t h = coverage >> 1;
        uint32_t result = d & kFlag;
        for (const ChannelField field : kChannels) {
            const int32_t v = channel_of(d, field);
            const int32_t moved = s == 0 ? v - ((v * h) >> 15) : v + (((channel_of(s, field) - v) * h) >> 15);
            result |= place_channel(moved, field);
        }
        return uint16_t(result);
    }
};

template <class Method, class Store, class Source, class Coverage>
void composite_as(int32_t opacity, uint16_t* destination, Source source, Coverage coverage, int32_t count)
{
    if (Method::kFastAtFullOpacity && opacity == kFull) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t k = coverage.full_opacity(i);
            if (k <= 0)
                continue;
            const uint16_t s = source.at(i);
            destination[i] =
                k >= kFull ? Store::full(s, destination[i]) : Store::partial(s, destination[i], k);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t w = coverage.weight(opacity, i);
        if (w <= 0)
            continue;
        const uint16_t d = destination[i];
        destination[i] = mix_pixel16(d, Method::target(source.at(i), d), w);
    }
}

template <class Store, class Source, class Coverage>
void composite(int16_t method, int32_t opacity, uint16_t* destination, Source source, Coverage coverage,
               int16_t count)
{
    if (count <= 0 || opacity == 0)
        return;
    if (method == 0)
        composite_as<Normal, Store>(opacity, destination, source, coverage, count);
    else if (method == 6)
        composite_as<Multiply, Store>(opacity, destination, source, coverage, count);
}

} // namespace

uint16_t mix_pixel16(uint16_t a, uint16_t b, int32_t w)
{
    if (w >= kFull)
        return b;
    if (w <= 0)
        return a;
    return uint16_t((a & kFlag) | mix_channels(a, b, w >> 1));
}

uint16_t mix_colors555_weight(uint16_t a, uint16_t b, uint16_t u)
{
    return mix_channels(a, b, u >> 1);
}

void composite_row16_cov32(int16_t method, int32_t opacity, uint16_t* destination, const uint16_t* source,
                           const int32_t* coverage, int16_t count)
{
    composite<StoreSource>(method, opacity, destination, RowSource{source}, Coverage32{coverage}, count);
}

void composite_row16_cov8(int16_t method, int32_t opacity, uint16_t* destination, const uint16_t* source,
                          const uint8_t* coverage, int16_t count)
{
    composite<StoreSource>(method, opacity, destination, RowSource{source}, Coverage8{coverage}, count);
}

void composite_row16_flag(int16_t method, int32_t opacity, uint16_t* destination, const uint16_t* source,
                          int16_t count)
{
    composite<StoreSource>(method, opacity, destination, RowSource{source}, FlagCoverage{source}, count);
}

void composite_color_row16_flagrow(int16_t method, int32_t opacity, uint16_t* destination,
                                   const uint16_t* mask, int16_t count, uint16_t color)
{
    composite<StoreSource>(method, opacity, destination, ColorSource{color}, FlagCoverage{mask}, count);
}

void composite_row16(int16_t method, int32_t opacity, uint16_t* destination, uint16_t color,
                     const int32_t* coverage, int16_t count)
{
    composite<StoreFlooredMove>(method, opacity, destination, ColorSource{color}, Coverage32{coverage},
                                count);
}

void composite_color_row16_cov8(int16_t method, int32_t opacity, uint16_t* destination, uint16_t color,
                                const uint8_t* coverage, int16_t count)
{
    composite<StoreKeepingFlag>(method, opacity, destination, ColorSource{color}, Coverage8{coverage}, count);
}

void composite_color_row16_trans8(int16_t method, int32_t opacity, uint16_t* destination, uint16_t color,
                                  const uint8_t* transparency, int16_t count)
{
    composite<StoreSource>(method, opacity, destination, ColorSource{color}, Transparency8{transparency},
                           count);
}

void composite_color_row16(int16_t method, int32_t opacity, uint16_t* destination, uint16_t color,
                           int16_t count)
{
    composite<StoreSource>(method, opacity, destination, ColorSource{color}, NoCoverage{}, count);
}
