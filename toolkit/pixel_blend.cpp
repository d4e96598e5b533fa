/*
 * Computes packed 32-bit pixels channel by channel. The arithmetic combine procedures run through
 * per_colour_channel, which keeps the alpha of the first operand, while the others are bit
 * operations on the whole word. Integer-weighted mixes go byte by byte through mix_byte, and the
 * row blends hand whole rows to the kernels of pixel_mix_rows.h. Nothing is kept between calls.
 */
#include "toolkit/pixel_blend.h"

#include "toolkit/pixel_mix_rows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr uint32_t kAlpha = 0xFF000000u;
constexpr uint32_t kColour = 0x00FFFFFFu;

// Applies `rule` to the red, green and blue bytes of a and b; the alpha of a.
template <class Rule> uint32_t per_colour_channel(uint32_t a, uint32_t b, Rule rule)
{
    uint32_t out = a & kAlpha;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xFF);
        const int32_t cb = int32_t((b >> shift) & 0xFF);
        // The result is or'ed in unmasked, so a rule must return 0..255 or it would spill into the
        // next channel.
        out |= uint32_t(rule(ca, cb)) << shift;
    }
    return out;
}

uint32_t combine_not(uint32_t a, uint32_t)
{
    return ~a;
}
uint32_t combine_invert_colour(uint32_t a, uint32_t)
{
    return a ^ kColour;
}
uint32_t combine_invert_alpha(uint32_t a, uint32_t)
{
    return a ^ kAlpha;
}
uint32_t combine_add(uint32_t a, uint32_t b)
{
    return per_colour_channel(a, b, [](int32_t x, int32_t y) { return std::min(x + y, 255); });
}
uint32_t combine_subtract(uint32_t a, uint32_t b)
{
    return per_colour_channel(a, b, [](int32_t x, int32_t y) { return std::max(x - y, 0); });
}
uint32_t combine_multiply(uint32_t a, uint32_t b)
{
    // Dividing by 256 rather than 255 makes 255 x 255 give 254.
    return per_colour_channel(a, b, [](int32_t x, int32_t y) { return (x * y) >> 8; });
}
uint32_t combine_screen(uint32_t a, uint32_t b)
{
    return per_colour_channel(a, b, [](int32_t x, int32_t y) { return 255 - (255 - x) * (255 - y) / 256; });
}
uint32_t combine_colour_of_b(uint32_t a, uint32_t b)
{
    return (b & kColour) | (a & kAlpha);
}
uint32_t combine_alpha_of_b(uint32_t a, uint32_t b)
{
    return (a & kColour) | (b & kAlpha);
}
// Multiply where the destination is dark, screen where it is light.
uint32_t combine_overlay(uint32_t a, uint32_t b)
{
    // y is the destination's channel: x = 200 over y = 64 gives 25600 / 255 = 100; x = 100 over y
    // = 200 gives 255 - 66 = 189.
    return per_colour_channel(a, b, [](int32_t x, int32_t y) {
        return y < 128 ? (2 * x * y) / 255 : 255 - (2 * (255 - x) * (255 - y)) / 255;
    });
}

// The position is the procedure's number less one, so reordering the entries changes what each
// number selects.
constexpr PixelCombineProc kCombineProcs[] = {
    &combine_not,      &combine_invert_colour, &combine_invert_alpha, &combine_add,        &combine_subtract,
    &combine_multiply, &combine_screen,        &combine_colour_of_b,  &combine_alpha_of_b, &combine_overlay,
};

} // namespace

PixelCombineProc pixel_combine_proc(int32_t number)
{
    if (number < 1 || number > int32_t(std::size(kCombineProcs)))
        return nullptr;
    return kCombineProcs[number - 1];
}

uint32_t mix_bytes(uint32_t d, uint32_t s, uint32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= uint32_t(mix_byte(uint8_t(d >> shift), uint8_t(s >> shift), w)) << shift;
    return out;
}

uint32_t blend_argb_weight(uint32_t a, uint32_t b, int32_t c)
{
    if (c <= 0)
        return b;
    // A weight of 255 would fall short of a: from 0 toward 255 it reaches only 255 x 255 / 256 =
    // 254.
    if (c > 254)
        return a;
    return mix_bytes(b, a, uint32_t(c));
}

uint32_t lerp_rgb_float(uint32_t a, uint32_t b, float t)
{
    uint32_t out = a & kAlpha;
    for (int shift = 0; shift < 24; shift += 8) {
        const float ca = float((a >> shift) & 0xFF);
        const float cb = float((b >> shift) & 0xFF);
        // The clamp covers t outside 0..1 and the added half: 10 toward 20 at t = 0.25 gives 13.
        const float v = std::clamp(ca + (cb - ca) * t + 0.5f, 0.0f, 255.0f);
        out |= uint32_t(v) << shift;
    }
    return out;
}

void BlendRowByAlpha(uint32_t* __restrict destination, const uint32_t* __restrict source, int32_t count)
{
    mix_pixels_by_own_alpha(destination, source, count);
}

void BlendRowByAlphaTable(uint32_t* __restrict destination, const uint32_t* __restrict source, int32_t count,
                          const uint8_t* table)
{
    uint16_t widened[256];
    for (int i = 0; i < 256; ++i)
        widened[i] = table[i];
    mix_pixels_by_alpha(destination, source, count, widened);
}
