// raster/row_blend_normal_internal.h: the vector formula of the normal
// method, shared by its portable and AVX2 kernels.
//
// The vector formula works on four 16-bit lanes per pixel (blue, green, red,
// top byte): each colour channel moves by
//     delta = (hi16((s - d) x 128 x W) + r) >> k,
// hi16 being the upper 16 bits of the signed 32-bit product and >> arithmetic,
// and the result is clamped to 0..255. It rounds to nearest where the scalar
// formula dithers, so the two may differ by one level per channel. The top
// lane gets no delta. W and (r, k) depend on the variant and, below full
// opacity, on the opacity kept at two precisions:
//     o8 = (O x 257 + 0x8000) >> 16   (0 .. 257)     Oh = O >> 1
#pragma once
#include <cstdint>

#include "raster/row_blend_internal.h"

namespace row_blend {

constexpr int32_t hi16(int32_t product)
{
    return product >> 16;
}

struct VectorOpacity {
    int32_t o8 = 0, oh = 0;
    constexpr explicit VectorOpacity(uint32_t opacity)
        : o8(int32_t((opacity * 257 + 0x8000) >> 16)), oh(int32_t(opacity >> 1))
    {
    }
};

// Rounding term r and shift k: the partial forms of two-factor variants keep
// one bit less of the weight, so they shift one less.
template <BlendVariant V, bool kOpaque> constexpr int32_t vector_round()
{
    return !kOpaque && factor_count(V) == 2 ? 16 : 32;
}
template <BlendVariant V, bool kOpaque> constexpr int32_t vector_shift()
{
    return !kOpaque && factor_count(V) == 2 ? 5 : 6;
}

// W of a pixel with source top byte t over destination top byte d. The opaque
// form of `unmasked` has none: it copies.
template <BlendVariant V, bool kOpaque>
constexpr int32_t vector_weight(uint32_t t, uint32_t d, VectorOpacity opacity)
{
    if constexpr (factor_count(V) == 2) {
        const int32_t both = int32_t(source_factor<V>(t) * dest_factor<V>(d)) >> 1;
        return kOpaque ? both : hi16(both * opacity.oh);
    } else if constexpr (factor_count(V) == 1) {
        const int32_t one = int32_t(source_factor<V>(t) + dest_factor<V>(d)); // the ignored side gives 0
        return kOpaque ? one * 128 : (one * opacity.o8) >> 1;
    } else {
        return opacity.oh;
    }
}

// One colour channel through the formula.
template <BlendVariant V, bool kOpaque> constexpr uint32_t vector_channel(int32_t s, int32_t d, int32_t w)
{
    const int32_t delta =
        (hi16((s - d) * 128 * w) + vector_round<V, kOpaque>()) >> vector_shift<V, kOpaque>();
    const int32_t v = d + delta;
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Both forms by the vector formula: no skips and no exact copies, except that the opaque `unmasked` form
// still copies.
template <bool kOpaque> struct NormalVector {
    template <BlendVariant V> static uint32_t pixel(uint32_t source, uint32_t dest, uint32_t opacity)
    {
        if constexpr (kOpaque && V == BlendVariant::unmasked) {
            return source;
        } else {
            const int32_t w =
                vector_weight<V, kOpaque>(top_byte(source), top_byte(dest), VectorOpacity(opacity));
            return per_channel(source, dest,
                               [w](int32_t s, int32_t d) { return vector_channel<V, kOpaque>(s, d, w); });
        }
    }
};

} // namespace row_blend
