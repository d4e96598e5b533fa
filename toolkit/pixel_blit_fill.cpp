// Fills, inversions and gradients of one map.
#include "toolkit/pixel_blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolkit/block_fill.h"
#include "toolkit/pixel_blit_internal.h"
#include "toolkit/pixel_mix_rows.h"

using pixel_blit_internal::clip_to_map;
using pixel_blit_internal::pixel_address;

namespace {

// These two masks share no bit and together cover the whole 32-bit pixel, so each fill entry point
// below picks its bytes by passing one of them or both.
constexpr uint32_t kAlphaMask = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;

// The count is in elements of T, not bytes, so the 8-bit and 32-bit callers can both pass a width
// in pixels. Applying the same mask twice restores the span.
template <class T> void xor_span(T* span, int32_t count, T mask)
{
    for (int32_t i = 0; i < count; ++i)
        span[i] ^= mask;
}

// Fills through a combine procedure: each pixel's own value, then mixed and masked.
void fill_row32_combined(uint32_t* row, int32_t count, uint32_t value, uint32_t mask, PixelCombineProc proc,
                         uint32_t w)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = row[i];
        uint32_t v = proc(value, p);
        // At the full weight of 256 the procedure's result is taken as it stands, so the mixing
        // step is skipped.
        if (w != 256)
            v = mix_bytes(p, v, w);
        // The mask is applied last, so bits outside it come from the old pixel whatever the
        // procedure returned for them.
        row[i] = (p & ~mask) | (v & mask);
    }
}

void fill_rows32(const PixelMapView& map, const PixRect& r, uint32_t value, uint32_t mask,
                 PixelCombineProc proc, uint32_t w)
{
    const int32_t n = r.right - r.left;
    const auto row_at = [&](int32_t y) { return reinterpret_cast<uint32_t*>(pixel_address(map, r.left, y)); };
    // A combine procedure needs each pixel's old value, so this path has to come before the
    // constant-colour ones, which do not pass that value to it.
    if (proc) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            fill_row32_combined(row_at(y), n, value, mask, proc, w);
        return;
    }
    // A plain block fill is right only if every bit is replaced at full weight; a partial mask or
    // a lower weight must read the old pixel.
    if (w == 256 && mask == 0xFFFFFFFFu) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            block_fill_longs(value, row_at(y), n);
        return;
    }
    // A byte outside the mask takes the weight 0, which leaves it as it is.
    uint16_t weights[4];
    // Byte k of the mask decides the weight of byte place k in memory, lowest byte first. Mask
    // 0x00FFFFFF with w = 128 gives 128, 128, 128, 0. A mask byte with any bit set counts as a
    // whole byte here, unlike the bitwise masking on the procedure path.
    for (int k = 0; k < 4; ++k)
        weights[k] = uint16_t(((mask >> (8 * k)) & 0xFF) != 0 ? w : 0);
    // One row of the constant value serves as the source for every row, since the mixing kernel
    // takes its source from memory. Clipping has already made n positive.
    const std::vector<uint32_t> values(static_cast<size_t>(n), value);
    const auto* source = reinterpret_cast<const uint8_t*>(values.data());
    for (int32_t y = r.top; y < r.bottom; ++y)
        mix_byte_rows(reinterpret_cast<uint8_t*>(row_at(y)), source, n * 4, weights);
}

} // namespace

// Turns transparency into an opacity in 256ths, cut down to a whole number: 0.25 gives 192. Values
// just below 1 can also come out as 0, for example 0.999, where 0.256 is cut to 0.
uint32_t TQZPixelFX::weight() const
{
    if (transparency >= 1.0f)
        return 0;
    if (transparency <= 0.0f)
        return 256;
    return uint32_t(256.0f * (1.0f - transparency));
}

bool TQZPixelFX::fill(PixelMapView& map, const PixRect& rect, uint32_t value, uint32_t mask,
                      PixelCombineProc proc) const
{
    PixRect r = rect;
    // The clipped copy is what gets written, so the row loops below need no bounds checks of their
    // own.
    if (!clip_to_map(map, fill_limit, &r))
        return false;
    const int32_t n = r.right - r.left;
    switch (map.depth) {
    // At 8 and 16 bits the low bits of the value are stored directly; mask, procedure and
    // transparency take effect at 32 bits only.
    case 8:
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memset(pixel_address(map, r.left, y), int(value & 0xFF), size_t(n));
        return true;
    case 16:
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::fill_n(reinterpret_cast<uint16_t*>(pixel_address(map, r.left, y)), n, uint16_t(value));
        return true;
    case 32: {
        const uint32_t w = weight();
        // A weight of 0 would leave every pixel as it is, so the call reports false, as it does
        // when clipping leaves nothing.
        if (w == 0)
            return false;
        fill_rows32(map, r, value, mask, proc, w);
        return true;
    }
    default:
        return false;
    }
}

bool TQZPixelFX::FillRect01(PixelMapView& map, const PixRect& rect, uint32_t value) const
{
    return fill(map, rect, value, kAlphaMask, combine);
}

bool TQZPixelFX::FillRect10(PixelMapView& map, const PixRect& rect, uint32_t value) const
{
    return fill(map, rect, value, kColourMask, combine);
}

bool TQZPixelFX::FillRect11(PixelMapView& map, const PixRect& rect, uint32_t value) const
{
    return fill(map, rect, value, kAlphaMask | kColourMask, combine);
}

// Passing a null procedure bypasses the object's combine setting, so the value itself is mixed in
// at the object's weight.
bool TQZPixelFX::BlendRect(PixelMapView& map, const PixRect& rect, uint32_t value) const
{
    return fill(map, rect, value, kAlphaMask | kColourMask, nullptr);
}

bool TQZPixelFX::InvertRect(PixelMapView& map, const PixRect& rect, bool alpha, bool colour) const
{
    PixRect r = rect;
    if ((map.depth != 8 && map.depth != 32) || !clip_to_map(map, fill_limit, &r))
        return false;
    // An 8-bit map has no separate alpha, so both flags are ignored there and the whole byte is
    // inverted. At 32 bits, clearing both flags leaves a zero mask and the call returns false.
    const uint32_t mask =
        map.depth == 8 ? 0xFFFFFFFFu : (alpha ? kAlphaMask : 0) | (colour ? kColourMask : 0);
    if (mask == 0)
        return false;
    const int32_t n = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = pixel_address(map, r.left, y);
        if (map.depth == 8)
            xor_span(row, n, uint8_t(0xFF));
        else
            xor_span(reinterpret_cast<uint32_t*>(row), n, mask);
    }
    return true;
}

bool TQZPixelFX::FillGradient(PixelMapView& map, const PixRect& rect, uint32_t from, uint32_t to,
                              bool vertical) const
{
    PixRect r = rect;
    // The emptiness test on the unclipped rectangle protects the division by its length below.
    if (map.depth != 32 || rect.IsEmpty() || !clip_to_map(map, fill_limit, &r))
        return false;
    // The ramp is measured on the unclipped rectangle, so clipping hides part of the gradient
    // without shifting it. With left = -10 and right = 10, column 0 is passed position 0.5, and
    // the last column, 9, gets 0.95 rather than 1.
    const int32_t start = vertical ? rect.top : rect.left;
    const int32_t end = vertical ? rect.bottom : rect.right;
    const float step = 1.0f / float(end - start);
    const auto colour_at = [&](int32_t i) { return lerp_rgb_float(from, to, float(i - start) * step); };
    const int32_t n = r.right - r.left;
    if (vertical) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(pixel_address(map, r.left, y)), n, colour_at(y));
        return true;
    }
    // A horizontal ramp is the same in every row, so its colours are worked out once and copied
    // down.
    std::vector<uint32_t> colours(static_cast<size_t>(n));
    for (int32_t x = r.left; x < r.right; ++x)
        colours[size_t(x - r.left)] = colour_at(x);
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::memcpy(pixel_address(map, r.left, y), colours.data(), size_t(n) * 4);
    return true;
}
