// raster/color_variation.cpp: random variation of a colour in hue,
// saturation and lightness or in red, green and blue, or a random pick from
// a list or a ramp.
#include <algorithm>
#include <cstring>

#include "raster/color_ramp.h"
#include "raster/engine_block.h"
#include "raster/row_composite.h"
#include "toolkit/rounding.h"

namespace {

// One Park-Miller step (16807 x s mod 2^31 - 1) scaled to 0..1.
float next_unit(int32_t* state)
{
    constexpr int64_t kModulus = 0x7FFFFFFF;
    *state = int32_t(int64_t(*state) * 16807 % kModulus);
    return float(double(*state) / double(kModulus));
}

} // namespace

void ColorVariation::Init(int32_t variationMode, const float amounts[3], int32_t* generator)
{
    mode = variationMode;
    std::copy(amounts, amounts + 3, amount);
    inv256 = 1.0f / 256.0f;
    inv255 = 1.0f / 255.0f;
    f256 = 256.0f;
    f255 = 255.0f;
    random = generator;
    list = nullptr;
    listCount = 0;
    ramp = nullptr;
}

void ColorVariation::SetList(int32_t count, const uint32_t* colors)
{
    FreeList();
    if (count <= 0) {
        return;
    }
    list = static_cast<uint32_t*>(engine_alloc(size_t(count) * sizeof(uint32_t)));
    if (list) {
        std::memcpy(list, colors, size_t(count) * sizeof(uint32_t));
        listCount = count;
    }
}

void ColorVariation::FreeList()
{
    if (list) {
        engine_free(list);
    }
    list = nullptr;
    listCount = 0;
}

void ColorVariation::Apply(uint32_t* out, uint32_t color)
{
    *out = color;
    switch (mode) {
    case kVaryHsl:
    case kVaryRgb: {
        if (std::none_of(amount, amount + 3, [](float a) { return a > 0.0f; })) {
            return;
        }
        const bool hsl = mode == kVaryHsl;
        // Components from the top byte down: hue, saturation, lightness of
        // the packed HLS word, or red, green, blue of the colour.
        const uint32_t word = hsl ? rgb_pixel_to_hls(color) : color;
        const int firstShift = hsl ? 24 : 16;
        float value[3];
        for (int c = 0; c < 3; ++c) {
            const float byte = float((word >> (firstShift - 8 * c)) & 0xFF);
            value[c] = byte * (hsl && c == 0 ? inv256 : inv255);
            if (amount[c] > 0.0f) {
                value[c] += (2.0f * next_unit(random) - 1.0f) * amount[c];
            }
        }
        uint32_t varied = 0;
        for (int c = 0; c < 3; ++c) {
            int16_t byte;
            if (hsl && c == 0) {
                // The hue goes round the circle.
                if (value[0] < 0.0f) {
                    value[0] += 1.0f;
                } else if (value[0] > 1.0f) {
                    value[0] -= 1.0f;
                }
                byte = round_to_short(value[0] * f256);
            } else {
                byte = round_to_short(std::clamp(value[c], 0.0f, 1.0f) * f255);
            }
            varied |= (uint32_t(byte) & 0xFF) << (firstShift - 8 * c);
        }
        *out = hsl ? hls_pixel_to_rgb(varied | (word & 0xFF)) : varied | (color & 0xFF000000u);
        return;
    }
    case kVaryFromList:
        if (list && listCount > 0) {
            const int32_t i = floor_to_short(next_unit(random) * float(listCount));
            *out = list[std::clamp<int32_t>(i, 0, listCount - 1)];
        }
        return;
    case kVaryFromRamp:
        if (ramp) {
            *out = ramp->Lookup(next_unit(random));
        }
        return;
    default:
        return;
    }
}
