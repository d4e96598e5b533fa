/*
 * Mixes a source row into an output row in place, one 32-bit pixel at a time. A single template
 * loop does the work, and a rule type supplies the byte used as weight and the way two pixels
 * combine. The exported functions just pick a rule, passing a null weight row when the weight
 * comes from the source pixel itself.
 */
#include "layers/selection_rows.h"

#include "raster/pixel_colour.h"

namespace {

constexpr uint32_t kMixTopByte = 0xFF000000u;
constexpr uint32_t kMixLowByte = 0x000000FFu;

// Spreads 0..255 over the full 0..65535: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF. The masking
// lets a rule hand over a whole pixel.
uint32_t mask_byte_weight(uint32_t byte)
{
    return (byte & 0xFF) * 257;
}

// The rules: where an element's weight comes from and how the two elements mix.
struct ColourByWeightRow {
    static uint32_t weight(uint32_t, const uint32_t* weights, int32_t i) { return weights[i] >> 24; }
    static uint32_t mix(uint32_t out, uint32_t in, uint32_t w)
    {
        // The source's top byte is ORed in unweighted, so its set bits reach the output even at
        // weight 0.
        return mix_colors_dithered(out, in, w) | (in & kMixTopByte);
    }
};
struct ColourBySourceTop {
    static uint32_t weight(uint32_t in, const uint32_t*, int32_t) { return in >> 24; }
    static uint32_t mix(uint32_t out, uint32_t in, uint32_t w) { return ColourByWeightRow::mix(out, in, w); }
};
struct PixelsByWeightRow {
    static uint32_t weight(uint32_t, const uint32_t* weights, int32_t i) { return weights[i] >> 24; }
    static uint32_t mix(uint32_t out, uint32_t in, uint32_t w) { return mix_pixels_dithered(out, in, w); }
};
struct PixelsByWideWeightRowKeepLow {
    // The weight row has two words per pixel, of which the first is used: pixel 3 reads
    // weights[6].
    static uint32_t weight(uint32_t, const uint32_t* weights, int32_t i) { return weights[2 * i] >> 24; }
    static uint32_t mix(uint32_t out, uint32_t in, uint32_t w)
    {
        // The low byte is copied from the source, not mixed: a mix of 0x40302010 with a source
        // ending in AA gives 0x403020AA.
        return (mix_pixels_dithered(out, in, w) & ~kMixLowByte) | (in & kMixLowByte);
    }
};
struct PixelsBySourceLow {
    // Returns the whole pixel; mask_byte_weight keeps its low byte, the same byte that mix then
    // copies to the output.
    static uint32_t weight(uint32_t in, const uint32_t*, int32_t) { return in; }
    static uint32_t mix(uint32_t out, uint32_t in, uint32_t w)
    {
        return PixelsByWideWeightRowKeepLow::mix(out, in, w);
    }
};

template <class Rule>
void mix_selection_row(uint32_t* out, const uint32_t* in, const uint32_t* weights, int16_t count)
{
    // A count of zero or less leaves the output untouched.
    for (int32_t i = 0; i < count; ++i)
        out[i] = Rule::mix(out[i], in[i], mask_byte_weight(Rule::weight(in[i], weights, i)));
}

} // namespace

void clear_row_mask_bytes(uint32_t* row, int16_t count)
{
    for (int32_t i = 0; i < count; ++i)
        row[i] &= ~kMixTopByte;
}

void mix_row_by_weight_row(uint32_t* out, const uint32_t* in, const uint32_t* weight, int16_t count)
{
    mix_selection_row<ColourByWeightRow>(out, in, weight, count);
}

void mix_row_by_source_top(uint32_t* out, const uint32_t* in, int16_t count)
{
    mix_selection_row<ColourBySourceTop>(out, in, nullptr, count);
}

void mix_pixels_by_weight_row(uint32_t* out, const uint32_t* in, const uint32_t* weight, int16_t count)
{
    mix_selection_row<PixelsByWeightRow>(out, in, weight, count);
}

// `weight` must reach index 2 * (count - 1), unlike the one word per pixel read by
// mix_pixels_by_weight_row.
void mix_pixels_by_weight_row_keep_low(uint32_t* out, const uint32_t* in, const uint32_t* weight,
                                       int16_t count)
{
    mix_selection_row<PixelsByWideWeightRowKeepLow>(out, in, weight, count);
}

void mix_pixels_by_source_low(uint32_t* out, const uint32_t* in, int16_t count)
{
    mix_selection_row<PixelsBySourceLow>(out, in, nullptr, count);
}
