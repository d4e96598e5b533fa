// layers/mask_generation_values.cpp: the source values of Auto Mask and
// Auto Select, a row at a time, one loop per source.
#include "layers/mask_generation.h"

#include <algorithm>
#include <cstdlib>

int16_t auto_mask_source = kAutoMaskSourceLuminance;
uint8_t auto_mask_inverted = 0;
OktFixed feather_radius = 3 << 16;
OktFixed super_soften_radius = 3 << 16;
uint8_t super_soften_wraps = 0;

namespace {

constexpr uint32_t red(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
constexpr uint32_t green(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
constexpr uint32_t blue(uint32_t p)
{
    return p & 0xFF;
}

struct Luminance {
    static uint8_t value(uint32_t p, uint32_t)
    {
        return uint8_t((30 * red(p) + 59 * green(p) + 11 * blue(p)) / 100);
    }
};
struct ColorDistance {
    static uint8_t value(uint32_t p, uint32_t k)
    {
        const int32_t d = std::abs(int32_t(red(p)) - int32_t(red(k))) +
                          std::abs(int32_t(green(p)) - int32_t(green(k))) +
                          std::abs(int32_t(blue(p)) - int32_t(blue(k)));
        return uint8_t(std::min(255, 10 * d));
    }
};

// Where the values go: a byte row, or the top byte of the pixels read.
struct IntoBytes {
    uint8_t* values;
    void put(const uint32_t*, int32_t i, uint8_t v) const { values[i] = v; }
};
struct IntoTop {
    uint32_t* pixels;
    void put(const uint32_t* colors, int32_t i, uint8_t v) const
    {
        pixels[i] = (colors[i] & 0x00FFFFFFu) | (uint32_t(v) << 24);
    }
};

// `flip` is 0 or 255: v' = v ^ flip is 255 - v when inverted.
template <class Source, class Sink>
void values_of(const uint32_t* colors, uint32_t current, uint8_t flip, Sink sink, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        sink.put(colors, i, uint8_t(Source::value(colors[i], current) ^ flip));
}

template <class Sink>
void values_into(int16_t source, const uint32_t* colors, const uint8_t* paper, uint32_t current,
                 uint8_t inverted, Sink sink, int32_t count)
{
    const uint8_t flip = inverted ? 0xFF : 0;
    switch (corrected_auto_mask_source(source)) {
    case kAutoMaskSourcePaper:
        for (int32_t i = 0; i < count; ++i)
            sink.put(colors, i, uint8_t(paper[i] ^ flip));
        return;
    case kAutoMaskSourceColorDistance:
        values_of<ColorDistance>(colors, current, flip, sink, count);
        return;
    default:
        values_of<Luminance>(colors, current, flip, sink, count);
        return;
    }
}

} // namespace

int16_t corrected_auto_mask_source(int16_t source)
{
    // No clone source can be read: the sources that read it fall back to
    // the luminance.
    if (source == kAutoMaskSourceCloneDifference || source == kAutoMaskSourceCloneSelection ||
        source == kAutoMaskSourceCloneLuminance)
        return kAutoMaskSourceLuminance;
    return source;
}

void auto_mask_values(int16_t source, const uint32_t* colors, const uint8_t* paper, uint32_t current,
                      uint8_t inverted, uint8_t* values, int32_t count)
{
    values_into(source, colors, paper, current, inverted, IntoBytes{values}, count);
}

void auto_mask_values_into_top(int16_t source, uint32_t* pixels, const uint8_t* paper, uint32_t current,
                               uint8_t inverted, int32_t count)
{
    values_into(source, pixels, paper, current, inverted, IntoTop{pixels}, count);
}
