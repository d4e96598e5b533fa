// raster/row_blend_normal.cpp: the portable kernels of the normal method
// (methods 0 and 8), which composites almost every layer: its partial forms
// (opacity below full) and opaque forms (opacity 0xFFFF), each by the scalar
// (dithered) and the vector formula.
#include "raster/pixel_colour.h"
#include "raster/row_blend_internal.h"
#include "raster/row_blend_normal_internal.h"

namespace row_blend {
namespace {

using enum BlendVariant;

// Partial forms, scalar: mix toward the source. The `masked` variant leaves a
// fully transparent source pixel alone and weighs an opaque one by the opacity
// itself rather than by (65535 x O) >> 16, so an opaque layer at opacity O
// lands exactly where O says.
struct NormalScalar {
    template <BlendVariant V> static uint32_t pixel(uint32_t source, uint32_t dest, uint32_t opacity)
    {
        if constexpr (V == masked) {
            const uint32_t t = top_byte(source);
            if (t == 255)
                return dest;
            if (t == 0)
                return mix_colors_dithered(dest, source, opacity);
        }
        return mix_colors_dithered(dest, source, variant_weight<V>(source, dest, opacity));
    }
};

// Opaque forms, scalar: the weight is X itself. `masked` copies opaque source
// pixels exactly and leaves transparent ones; `unmasked` copies every pixel.
struct NormalOpaqueScalar {
    template <BlendVariant V> static uint32_t pixel(uint32_t source, uint32_t dest, uint32_t)
    {
        if constexpr (V == unmasked) {
            return source;
        } else {
            const uint32_t t = top_byte(source);
            if constexpr (V == masked) {
                if (t == 255)
                    return dest;
                if (t == 0)
                    return source;
            }
            return mix_colors_dithered(dest, source, variant_x<V>(t, top_byte(dest)));
        }
    }
};

} // namespace

void add_portable_normal(RowKernels& kernels)
{
    kernels.family[int(BlendFamily::normal)] = variant_row<PortableRow, NormalScalar>();
    kernels.family[int(BlendFamily::normal_opaque)] = variant_row<PortableRow, NormalOpaqueScalar>();
    kernels.normal_vector = variant_row<PortableRow, NormalVector<false>>();
    kernels.normal_opaque_vector = variant_row<PortableRow, NormalVector<true>>();
}

} // namespace row_blend
