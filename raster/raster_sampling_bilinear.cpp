// raster/raster_sampling_bilinear.cpp: the 2 x 2 fetch and the bilinear
// samplers (see raster_sampling.h).
#include <algorithm>
#include <bit>
#include <cstdint>

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/raster_sampling_internal.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"

namespace {

// The taps around a position and the wrapped position itself (the
// integer-valued samplers use its full 16-bit fractions).
struct Block2x2 {
    uint32_t a = 0, b = 0, c = 0, d = 0; // (c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1)
    int32_t x = 0, y = 0;                // 16.16, after the half-pixel shift and the wrap
    // The low bit of the 16-bit fraction is dropped: x = 0x2C000 gives 0x6000, or 24576 / 32768 =
    // 0.75 of the way to the next column. The shift and mask also floor a negative position.
    int32_t fx() const { return (x >> 1) & 0x7FFF; }
    int32_t fy() const { return (y >> 1) & 0x7FFF; }
};

// Gathers the four taps for the samplers below. On failure the taps are 0, but the position may
// already be set, so callers must go by the result and not by the fractions.
bool fetch_sample_block(FloaterRecord* picture, int16_t plane, int32_t x, int32_t y, const FixedRect* rect,
                        int32_t offset, Block2x2* block)
{
    *block = Block2x2{};
    TileGrid* grid = picture_plane(picture, plane);
    if (grid == nullptr || !grid->valid || picture->width <= 0 || picture->height <= 0)
        return false;
    // Moves pixel centres onto whole numbers: the centre of pixel 2, 0x28000, becomes 0x20000 with
    // fraction 0, so tap a alone decides the result there.
    x -= 0x8000;
    y -= 0x8000;
    // The wrap must follow the shift, since the shift itself can leave the picture: x = 0x4000
    // becomes -0x4000.
    wrap_fixed_position(picture, &x, &y, rect, offset, 0x10001);
    block->x = x;
    block->y = y;
    // Every tap is brought in by the integer rules: past the last column or
    // row that is the wrapped pixel, in clamp mode the nearest existing one.
    int16_t x0 = int16_t(x >> 16), y0 = int16_t(y >> 16);
    int16_t x1 = int16_t(x0 + 1), y1 = int16_t(y0 + 1);
    // Copied before the calls below, which change their arguments in place. Each tap is wrapped as
    // a pair because in the brick modes a wrap in one direction also shifts the other coordinate.
    int16_t xc = x0, yc = y1, xd = x1, yd = y1, xb = x1, yb = y0;
    wrap_pixel_position(picture, &x0, &y0);
    wrap_pixel_position(picture, &xb, &yb);
    wrap_pixel_position(picture, &xc, &yc);
    wrap_pixel_position(picture, &xd, &yd);
    // True only if the wrap left the taps side by side and a is in neither the last column nor the
    // last row of its tile. A picture one pixel wide in clamp mode has xb == x0 and takes the
    // slower path.
    const bool one_tile = xb == x0 + 1 && yc == y0 + 1 && xd == xb && yd == yc &&
                          x0 % kTileSide < kTileSide - 1 && y0 % kTileSide < kTileSide - 1;
    if (one_tile) {
        // The common case: all four taps in one tile, read straight from it.
        const uint32_t* p = nullptr;
        uint32_t uniform = 0;
        if (!grid_block_at(grid, x0, y0, &p, &uniform))
            return false;
        // Without a pointer the tile has one word for all its pixels, so the four taps are equal.
        if (p == nullptr) {
            block->a = block->b = block->c = block->d = uniform;
            return true;
        }
        // The pointer stands at tap a, and rows lie kTileSide words apart, so the tap below is
        // p[kTileSide].
        block->a = p[0];
        block->b = p[1];
        block->c = p[kTileSide];
        block->d = p[kTileSide + 1];
        return true;
    }
    // Taps on tile or picture edges: each word is copied out before the next
    // tile is asked for, so loading one cannot page out another under us.
    const bool ok = grid_read_word(grid, x0, y0, &block->a) && grid_read_word(grid, xb, yb, &block->b) &&
                    grid_read_word(grid, xc, yc, &block->c) && grid_read_word(grid, xd, yd, &block->d);
    // A failed read may follow good ones; clearing the block keeps a half-filled one from reaching
    // a caller.
    if (!ok)
        *block = Block2x2{};
    return ok;
}

bool fetch_color_block(FloaterRecord* picture, int32_t x, int32_t y, Block2x2* block)
{
    // The null rectangle makes the whole picture the wrap area, and the offset argument then has
    // no part in it.
    return fetch_sample_block(picture, kPlaneColor, x, y, nullptr, 0, block);
}

// The result is signed so that the mixers can subtract a larger tap from a smaller one.
int32_t tap_channel(uint32_t word, int shift, uint32_t mask = 0xFF)
{
    return int32_t((word >> shift) & mask);
}

// a + floor((b - a) f / 32768), f a 15-bit fraction.
int32_t sample_lerp15(int32_t a, int32_t b, int32_t f)
{
    // 64-bit product: 16-bit halves times a 15-bit fraction pass 31 bits.
    return a + int32_t((int64_t(b - a) * f) >> 15);
}

// Down both columns first, then across. Each step floors, so the order can change the last unit:
// halfway between 1 and 0 gives 1 + floor(-0.5) = 0.
int32_t sample_scalar_mix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t fx, int32_t fy)
{
    return sample_lerp15(sample_lerp15(a, c, fy), sample_lerp15(b, d, fy), fx);
}

// The 16-bit lane formula: rows at 64 times scale, across at 32 times.
int32_t sample_vector_mix(int32_t a, int32_t b, int32_t c, int32_t d, int32_t fx, int32_t fy)
{
    // 128 * fy / 65536 equals 64 * fy / 32768, so the step keeps the 64 times scale. For byte taps
    // the product stays below 2^31; wider fields could overflow it.
    const int32_t left = 64 * a + ((128 * (c - a) * fy) >> 16);
    const int32_t right = 64 * b + ((128 * (d - b) * fy) >> 16);
    // Halving left brings it to the 32 times scale of the second term, and the last shift removes
    // that scale. With a = c = 100, b = d = 200 and fx = 16384: 3200 + 1600 = 4800, and 4800 >> 5
    // = 150.
    return std::clamp(((left >> 1) + (((right - left) * fx) >> 16)) >> 5, 0, 255);
}

using SampleChannelMix = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

// The fields (at `shifts`, `width` bits) of the block mixed by one formula.
template <size_t N>
uint32_t mix_sample_fields(const Block2x2& k, const int (&shifts)[N], uint32_t field_mask,
                           SampleChannelMix mix)
{
    // Bits outside the listed fields stay 0. Each mixed value must fit its field, or the OR would
    // spill into the neighbour above.
    uint32_t result = 0;
    for (const int s : shifts) {
        const int32_t v =
            mix(tap_channel(k.a, s, field_mask), tap_channel(k.b, s, field_mask),
                tap_channel(k.c, s, field_mask), tap_channel(k.d, s, field_mask), k.fx(), k.fy());
        result |= uint32_t(v) << s;
    }
    return result;
}

constexpr int kSampleAllBytes[] = {24, 16, 8, 0};
constexpr int kSampleColourBytes[] = {16, 8, 0};

SampleChannelMix sample_byte_mix()
{
    // The switch is read at every call, so a change takes effect with the next sample.
    return g_mmx_available ? sample_vector_mix : sample_scalar_mix;
}

// ---- sixteen times scale ----

int32_t x16_truncated_scalar(int32_t a, int32_t b, int32_t c, int32_t d, int32_t fx, int32_t fy)
{
    // Shifting by 11 instead of 15 leaves the factor 16 in: a = 10, c = 11, fy = 16384 gives 160 +
    // 8 = 168, which is 10.5 * 16.
    const int32_t left = 16 * a + (((c - a) * fy) >> 11);
    const int32_t right = 16 * b + (((d - b) * fy) >> 11);
    return left + (((right - left) * fx) >> 15);
}

int32_t x16_vector(int32_t a, int32_t b, int32_t c, int32_t d, int32_t fx, int32_t fy)
{
    // Columns are held at 32 times scale and the step across halves them to 16: the 10, 11 column
    // at fy = 16384 gives 320 + 16 = 336, then 168.
    const int32_t left = 32 * a + ((64 * (c - a) * fy) >> 16);
    const int32_t right = 32 * b + ((64 * (d - b) * fy) >> 16);
    return (left >> 1) + (((right - left) * fx) >> 16);
}

// The rounded scalar formula, down and across.
int32_t x16_down(int32_t top, int32_t bottom, int32_t fy)
{
    // 1024 is half of the divisor 2048, so the step rounds to nearest: from 0 to 1 at fy = 1024
    // gives 2048 >> 11 = 1, where truncation gives 0.
    return 16 * top + (((bottom - top) * fy + 1024) >> 11);
}
int32_t x16_across(int32_t left, int32_t right, int32_t fx)
{
    // The inputs already carry the factor 16, so this only divides by 32768, with 16384 as the
    // rounding half.
    return left + (((right - left) * fx + 16384) >> 15);
}
int32_t x16_rounded_scalar(int32_t a, int32_t b, int32_t c, int32_t d, int32_t fx, int32_t fy)
{
    return x16_across(x16_down(a, c, fy), x16_down(b, d, fy), fx);
}

Sample16 sample16_of(const Block2x2& k, SampleChannelMix mix, bool with_mask)
{
    // Results reach at most 255 * 16 = 4080, well within 16 bits.
    auto at = [&](int shift) {
        return uint16_t(mix(tap_channel(k.a, shift), tap_channel(k.b, shift), tap_channel(k.c, shift),
                            tap_channel(k.d, shift), k.fx(), k.fy()));
    };
    return Sample16{at(16), at(8), at(0), with_mask ? at(24) : uint16_t(0)};
}

// ---- the transparency rule ----

// A tap's top byte that marks it empty.
uint32_t sample_empty_top(const FloaterRecord* picture)
{
    // A picture without a margin uses 255 whatever its mask_inverted says.
    return picture->has_margin && picture->mask_inverted ? 0u : 255u;
}

// The three colour channels of a block interpolated among its non-empty
// taps: `down` mixes a column (scaling it), `across` the two columns; an
// empty tap or column hands over its partner's channels, scaled alike.
template <typename Down, typename Across>
void sample_transparent_colour(const Block2x2& k, uint32_t empty_top, int32_t scale, Down down, Across across,
                               int32_t out[3])
{
    const int shifts[3] = {16, 8, 0};
    // Only an exact match counts as empty: with 255 as the mark, a tap of 254 still gives its
    // colour at full weight.
    const bool empty_a = k.a >> 24 == empty_top, empty_b = k.b >> 24 == empty_top;
    const bool empty_c = k.c >> 24 == empty_top, empty_d = k.d >> 24 == empty_top;
    for (int i = 0; i < 3; ++i) {
        const int s = shifts[i];
        // A column: -1 when both taps are empty.
        auto column = [&](uint32_t top, uint32_t bottom, bool empty_top_tap, bool empty_bottom_tap) {
            // Real channels are never negative, so -1 cannot be mistaken for a colour.
            if (empty_top_tap && empty_bottom_tap)
                return -1;
            // A lone tap skips `down`, which would have scaled it, so the scale is applied here:
            // at 16, a tap of 100 gives 1600.
            if (empty_top_tap)
                return tap_channel(bottom, s) * scale;
            if (empty_bottom_tap)
                return tap_channel(top, s) * scale;
            return down(tap_channel(top, s), tap_channel(bottom, s), k.fy());
        };
        const int32_t left = column(k.a, k.c, empty_a, empty_c);
        const int32_t right = column(k.b, k.d, empty_b, empty_d);
        // With all four taps empty there is no colour to take, and the channel is 0. With one
        // empty column the other is used whole, whatever fx is.
        if (left < 0 && right < 0)
            out[i] = 0;
        else if (left < 0)
            out[i] = right;
        else if (right < 0)
            out[i] = left;
        else
            out[i] = across(left, right, k.fx());
    }
}

// Integer and float words decoded by the full 16-bit fractions.
float sample_weight_of(int32_t fixed)
{
    // Gives a weight from 0 up to but not including 1: 0x8000 becomes 0.5.
    return float(fixed & 0xFFFF) / 65536.0f;
}

} // namespace

bool layer_fetch_2x2_plane(FloaterRecord* picture, int16_t plane, int32_t x, int32_t y, uint32_t top[2],
                           uint32_t bottom[2], int32_t* fx, int32_t* fy, const FixedRect* rect,
                           int32_t offset)
{
    Block2x2 block;
    // The fractions below depend on this result because a failed fetch can leave a position in the
    // block.
    const bool ok = fetch_sample_block(picture, plane, x, y, rect, offset, &block);
    top[0] = block.a;
    top[1] = block.b;
    bottom[0] = block.c;
    bottom[1] = block.d;
    *fx = ok ? block.fx() : 0;
    *fy = ok ? block.fy() : 0;
    return ok;
}

uint32_t bilinear_mix_2x2(const uint32_t top[2], const uint32_t bottom[2], int32_t fx, int32_t fy)
{
    // Doubling the fractions makes them 16.16 positions that fx() and fy() halve again: 0x4000
    // becomes 0x8000 and comes back as 0x4000. They must be 15-bit values, as higher bits are
    // masked off.
    Block2x2 block{top[0], top[1], bottom[0], bottom[1], fx << 1, fy << 1};
    return mix_sample_fields(block, kSampleAllBytes, 0xFF, sample_scalar_mix);
}

// Takes the same block as bilinear_mix_2x2 but follows g_mmx_available, so the two may differ by
// one unit.
uint32_t bilinear_mix_2x2_switched(const uint32_t top[2], const uint32_t bottom[2], int32_t fx, int32_t fy)
{
    Block2x2 block{top[0], top[1], bottom[0], bottom[1], fx << 1, fy << 1};
    return mix_sample_fields(block, kSampleAllBytes, 0xFF, sample_byte_mix());
}

uint32_t layer_sample_bilinear_mmx(FloaterRecord* picture, int32_t x, int32_t y)
{
    Block2x2 block;
    if (!fetch_color_block(picture, x, y, &block))
        return 0;
    // The scalar formula runs here too when g_mmx_available is off. The top byte is mixed like a
    // colour, so empty taps do bleed their colour into the result.
    return mix_sample_fields(block, kSampleAllBytes, 0xFF, sample_byte_mix());
}

uint32_t layer_sample_bilinear(FloaterRecord* picture, int32_t x, int32_t y)
{
    Block2x2 block;
    if (!fetch_color_block(picture, x, y, &block))
        return 0;
    int32_t colour[3];
    // Scale 1 with the same lerp both ways makes a block without empty taps match the scalar mix
    // exactly.
    sample_transparent_colour(block, sample_empty_top(picture), 1, sample_lerp15, sample_lerp15, colour);
    // The mask counts the empty taps too. With a and c empty at 255, b and d at top byte 0 and red
    // 200, and fx = 16384, red stays 200 while the mask is 255 - 128 = 127.
    const int32_t mask =
        sample_scalar_mix(tap_channel(block.a, 24), tap_channel(block.b, 24), tap_channel(block.c, 24),
                          tap_channel(block.d, 24), block.fx(), block.fy());
    return uint32_t(mask) << 24 | uint32_t(colour[0]) << 16 | uint32_t(colour[1]) << 8 | uint32_t(colour[2]);
}

uint32_t layer_sample_bilinear_any(FloaterRecord* picture, int32_t x, int32_t y)
{
    Block2x2 k;
    if (!fetch_color_block(picture, x, y, &k))
        return 0;
    switch (picture->type) {
    case 1: {
        constexpr int kHalves[] = {16, 0};
        // The scalar mix is required for fields wider than a byte, since the vector one clamps to
        // 255.
        return mix_sample_fields(k, kHalves, 0xFFFF, sample_scalar_mix);
    }
    case 2:
    case 3: {
        const float wx = sample_weight_of(k.x);
        const float wy = sample_weight_of(k.y);
        // Integers beyond 2^24 in size are rounded to the nearest float here, so even a sample at
        // a pixel centre may not return such a word exactly.
        auto value_of = [&](uint32_t word) {
            return picture->type == 2 ? float(int32_t(word)) : std::bit_cast<float>(word);
        };
        const float left = value_of(k.a) + wy * (value_of(k.c) - value_of(k.a));
        const float right = value_of(k.b) + wy * (value_of(k.d) - value_of(k.b));
        const float value = left + wx * (right - left);
        // Float pictures return before the half is added and the range applied, which serve
        // integers only. The upper limit there is the largest float below 2^31.
        if (picture->type == 3)
            return std::bit_cast<uint32_t>(value);
        // Kept inside the integer range before the conversion.
        return uint32_t(int32_t(std::clamp(value + 0.5f, -2147483648.0f, 2147483520.0f)));
    }
    case 5: {
        constexpr int kFields10[] = {20, 10, 0};
        return mix_sample_fields(k, kFields10, 0x3FF, sample_scalar_mix);
    }
    default:
        return mix_sample_fields(k, kSampleColourBytes, 0xFF, sample_byte_mix());
    }
}

Sample16 layer_sample_bilinear_x16(FloaterRecord* picture, int32_t x, int32_t y)
{
    Block2x2 block;
    if (!fetch_color_block(picture, x, y, &block))
        return Sample16{};
    return sample16_of(block, g_mmx_available ? x16_vector : x16_truncated_scalar, false);
}

Sample16 layer_sample_bilinear_x16_argb(FloaterRecord* picture, int32_t x, int32_t y)
{
    Block2x2 block;
    if (!fetch_color_block(picture, x, y, &block))
        return Sample16{};
    return sample16_of(block, g_mmx_available ? x16_vector : x16_rounded_scalar, true);
}

Sample16 layer_sample_bilinear_x16_masked(FloaterRecord* picture, int32_t x, int32_t y)
{
    // The pointer is tested before its fields are read; a null picture goes the _argb way.
    if (!(picture && picture->has_margin && picture->mask_in_use))
        return layer_sample_bilinear_x16_argb(picture, x, y);
    Block2x2 block;
    if (!fetch_color_block(picture, x, y, &block))
        return Sample16{};
    // Supplies the mask, mixed from all four taps; its colours are replaced below.
    Sample16 result = sample16_of(block, g_mmx_available ? x16_vector : x16_rounded_scalar, true);
    int32_t colour[3];
    // Scale 16 matches what x16_down yields, so lone taps and mixed columns can meet in
    // x16_across. The colour is scalar even when the mask came from the vector formula.
    sample_transparent_colour(block, sample_empty_top(picture), 16, x16_down, x16_across, colour);
    result.red = uint16_t(colour[0]);
    result.green = uint16_t(colour[1]);
    result.blue = uint16_t(colour[2]);
    return result;
}

bool layer_fetch_2x2(FloaterRecord* picture, int32_t x, int32_t y, uint16_t out[4])
{
    uint32_t top[2] = {}, bottom[2] = {};
    int32_t fx = 0, fy = 0;
    // A failed fetch leaves taps and fractions 0, so the loop still fills `out`, with zeros.
    const bool ok = layer_fetch_2x2_plane(picture, kPlaneColor, x, y, top, bottom, &fx, &fy, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
        const int shift = 24 - 8 * i;
        const auto widen = [shift](uint32_t word) {
            const int32_t v = tap_channel(word, shift);
            // Repeating the high bits at the bottom spreads bytes over the full 12-bit range: 128
            // becomes 2048 + 8 = 2056.
            return (v << 4) | (v >> 4);
        };
        out[i] = uint16_t(
            sample_scalar_mix(widen(top[0]), widen(top[1]), widen(bottom[0]), widen(bottom[1]), fx, fy));
    }
    return ok;
}
