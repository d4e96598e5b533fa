// raster/row_blend_internal.h: what the row functions of row_blenders.h share:
// the families and variants, the weight of each variant, the one per-pixel
// loop every portable row function runs, and the kernel tables through which a
// named row function reaches its portable or AVX2 kernel.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "raster/row_blenders.h"
#include "raster/vector_switch.h"

namespace row_blend {

constexpr uint32_t kTopByte = 0xFF000000u;
constexpr uint32_t kColour = 0x00FFFFFFu;

constexpr uint32_t top_byte(uint32_t pixel)
{
    return pixel >> 24;
}

// A colour (top byte 0) whose red, green and blue are f(s, d) of the source
// and destination channels. A counted loop rather than a list of shifts, so
// that the compiler unrolls it and can vectorise loops over pixels around it.
template <class F> constexpr uint32_t per_channel(uint32_t source, uint32_t dest, F f)
{
    uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8)
        colour |= uint32_t(f(int32_t((source >> shift) & 0xFF), int32_t((dest >> shift) & 0xFF))) << shift;
    return colour;
}

// How the source top byte t and the destination top byte D enter the weight
// (row_blenders.h lists X for each). The order is the source's use
// (transparency, coverage, ignored) times the destination's (ignored, inside,
// outside), so a variant is 3 x source use + destination use.
enum class BlendVariant : uint8_t {
    masked,
    masked_by_dst,
    masked_by_dst_inv,
    inv_masked,
    inv_masked_by_dst,
    inv_masked_by_dst_inv,
    unmasked,
    unmasked_by_dst,
    unmasked_by_dst_inv,
};
constexpr int kVariantCount = 9;
static_assert(int(BlendVariant::unmasked_by_dst_inv) + 1 == kVariantCount);

enum class SourceUse : uint8_t { transparency, coverage, ignored };
enum class DestUse : uint8_t { ignored, inside, outside };

constexpr BlendVariant make_variant(SourceUse source, DestUse dest)
{
    return BlendVariant(3 * int(source) + int(dest));
}
constexpr SourceUse source_use(BlendVariant v)
{
    return SourceUse(int(v) / 3);
}
constexpr DestUse dest_use(BlendVariant v)
{
    return DestUse(int(v) % 3);
}

// One family of nine row functions per compositing method, or pair of
// methods that compute the same thing; the normal method has two, its partial
// and its opaque forms.
enum class BlendFamily : uint8_t {
    normal,
    normal_opaque,
    linear_add,
    hls_color,
    invert,
    multiply,
    luma_lighten,
    lightness_hue,
    dissolve,
    screen,
    overlay,
    soft_light,
    hard_light,
    darken,
    lighten,
    difference,
    hue,
    saturation,
    color,
    luminosity,
    linear_curve_mix,
};
constexpr int kFamilyCount = 21;
static_assert(int(BlendFamily::linear_curve_mix) + 1 == kFamilyCount);

// ---- Weights

// The byte each side contributes: 255 - t (transparency) or t (coverage) for
// the source, D (inside) or 255 - D (outside) for the destination; 0 when the
// side is ignored.
template <BlendVariant V> constexpr uint32_t source_factor(uint32_t t)
{
    if constexpr (source_use(V) == SourceUse::transparency)
        return 255 - t;
    else if constexpr (source_use(V) == SourceUse::coverage)
        return t;
    else
        return 0;
}
template <BlendVariant V> constexpr uint32_t dest_factor(uint32_t d)
{
    if constexpr (dest_use(V) == DestUse::inside)
        return d;
    else if constexpr (dest_use(V) == DestUse::outside)
        return 255 - d;
    else
        return 0;
}
// How many of the two sides enter the weight.
constexpr int factor_count(BlendVariant v)
{
    return int(source_use(v) != SourceUse::ignored) + int(dest_use(v) != DestUse::ignored);
}

// X of the variant, 0 .. 65535: one factor scaled by 257, or the product of
// two (at most 65025); 65535 when neither side enters.
template <BlendVariant V> constexpr uint32_t variant_x(uint32_t t, uint32_t d)
{
    if constexpr (factor_count(V) == 2)
        return source_factor<V>(t) * dest_factor<V>(d);
    else if constexpr (factor_count(V) == 1)
        return (source_factor<V>(t) + dest_factor<V>(d)) * 257; // the ignored side gives 0
    else
        return 65535;
}

// The 16-bit weight of a source pixel over a destination pixel at `opacity`:
// (X x opacity) >> 16, and the opacity itself for `unmasked`.
template <BlendVariant V> constexpr uint32_t variant_weight(uint32_t source, uint32_t dest, uint32_t opacity)
{
    if constexpr (V == BlendVariant::unmasked)
        return opacity;
    else
        return (variant_x<V>(top_byte(source), top_byte(dest)) * opacity) >> 16;
}

// ---- The portable loop

// A method is a struct with
//     template <BlendVariant V> static uint32_t pixel(uint32_t source, uint32_t dest, uint32_t opacity);
// giving the new colour of `dest` (bits 0-23; the rest is ignored). A pixel the
// method leaves untouched is returned as it was. The loop keeps every top byte.
template <class Method, BlendVariant V> struct PortableRow {
    static void run(uint32_t* __restrict destination, const uint32_t* __restrict source, int16_t count)
    {
        const uint32_t opacity = g_row_blender_opacity;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t dest = destination[i];
            destination[i] =
                (dest & kTopByte) | (Method::template pixel<V>(source[i], dest, opacity) & kColour);
        }
    }
};

// The usual rule: the variant's weight, then the method's colour from the two
// pixels and that weight (`Rule::colour(source, dest, w)`).
template <class Rule> struct Weighted {
    template <BlendVariant V> static uint32_t pixel(uint32_t source, uint32_t dest, uint32_t opacity)
    {
        return Rule::colour(source, dest, variant_weight<V>(source, dest, opacity));
    }
};

using VariantRow = std::array<RowBlender, kVariantCount>;

// The nine row functions of one kernel template, in BlendVariant order.
template <template <class, BlendVariant> class Kernel, class Method> constexpr VariantRow variant_row()
{
    return []<std::size_t... v>(std::index_sequence<v...>)
    {
        return VariantRow{&Kernel<Method, BlendVariant(v)>::run...};
    }
    (std::make_index_sequence<kVariantCount>{});
}

// ---- Kernel tables

// Every kernel a named row function may run. The normal families have a row
// for each of their two documented formulas: scalar (dithered) and vector.
struct RowKernels {
    VariantRow family[kFamilyCount] = {};
    VariantRow normal_vector = {};
    VariantRow normal_opaque_vector = {};
    RowBlender show_mask = nullptr;
    RowBlender show_mask_opaque = nullptr;
};

// Fill their parts of a table (row_blend_normal.cpp, row_blend_methods.cpp,
// row_blend_avx2*.cpp). The AVX2 parts replace portable kernels they match exactly.
void add_portable_normal(RowKernels& kernels);
void add_portable_methods(RowKernels& kernels);
void add_avx2_normal(RowKernels& kernels);
void add_avx2_methods(RowKernels& kernels);

const RowKernels& portable_row_kernels();
// The portable table with the AVX2 kernels in place (call only when the processor has AVX2).
const RowKernels& avx2_row_kernels();
// The table in force: AVX2 when kernels_use_avx2(), else portable.
const RowKernels& current_row_kernels();

// The kernel of a family and variant in `kernels`: for the normal families, by
// the vector switch.
inline RowBlender row_kernel(const RowKernels& kernels, BlendFamily family, BlendVariant variant)
{
    if (g_mmx_available != 0 && family == BlendFamily::normal)
        return kernels.normal_vector[std::size_t(variant)];
    if (g_mmx_available != 0 && family == BlendFamily::normal_opaque)
        return kernels.normal_opaque_vector[std::size_t(variant)];
    return kernels.family[std::size_t(family)][std::size_t(variant)];
}

} // namespace row_blend
