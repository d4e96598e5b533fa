// raster/row_blend_frame.cpp: the named row functions and the kernel tables
// behind them.
//
// A named row function resolves its kernel on each call, once per row: the
// AVX2 table when kernels_use_avx2(), and for the normal method the formula
// the vector switch chooses. The per-pixel loops test neither.
#include "raster/row_blenders.h"

#include <algorithm>
#include <iterator>

#include "raster/row_blend_internal.h"
#include "raster/vector_switch.h"

namespace row_blend {

const RowKernels& portable_row_kernels()
{
    static const RowKernels kernels = [] {
        RowKernels k;
        add_portable_normal(k);
        add_portable_methods(k);
        return k;
    }();
    return kernels;
}

const RowKernels& avx2_row_kernels()
{
    static const RowKernels kernels = [] {
        RowKernels k = portable_row_kernels();
        add_avx2_normal(k);
        add_avx2_methods(k);
        return k;
    }();
    return kernels;
}

const RowKernels& current_row_kernels()
{
    return kernels_use_avx2() ? avx2_row_kernels() : portable_row_kernels();
}

} // namespace row_blend

#define ROW_BLEND_DEFINE(name, family, variant)                                                              \
    void name(uint32_t* destination, const uint32_t* source, int16_t count)                                  \
    {                                                                                                        \
        using namespace row_blend;                                                                           \
        row_kernel(current_row_kernels(), BlendFamily::family, BlendVariant::variant)(destination, source,   \
                                                                                      count);                \
    }
ROW_BLEND_NAMED_FUNCTIONS(ROW_BLEND_DEFINE)
#undef ROW_BLEND_DEFINE

void blend_row_none(uint32_t*, const uint32_t*, int16_t) {}

bool row_blender_is_pointwise()
{
    // The normal method's vector formula rounds where the scalar one dithers.
#define ROW_BLEND_POINTER(name, family, variant) &name,
    static constexpr RowBlender kNormal[] = {
        ROW_BLEND_NORMAL_FAMILY(ROW_BLEND_POINTER, normal, blend_row_normal)
            ROW_BLEND_NORMAL_FAMILY(ROW_BLEND_POINTER, normal_opaque, blend_row_normal_opaque)};
#undef ROW_BLEND_POINTER
    if (g_row_blender == &blend_row_none)
        return true;
    return g_mmx_available != 0 &&
           std::find(std::begin(kNormal), std::end(kNormal), g_row_blender) != std::end(kNormal);
}

void blend_row_show_mask(uint32_t* destination, const uint32_t* source, int16_t count)
{
    row_blend::current_row_kernels().show_mask(destination, source, count);
}

void blend_row_show_mask_opaque(uint32_t* destination, const uint32_t* source, int16_t count)
{
    row_blend::current_row_kernels().show_mask_opaque(destination, source, count);
}
