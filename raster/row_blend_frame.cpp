// raster/row_blend_frame.cpp: the named row functions and the kernel tables
// behind them.
//
// A named row function resolves its kernel on each call, once per row: the
// AVX2 table when kernels_use_avx2(), and for the normal method the formula
// the vector switch chooses. The per-pixel loops test neither.
#include "raster/row_blenders.h"

#include "raster/row_blend_internal.h"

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

void blend_row_show_mask(uint32_t* destination, const uint32_t* source, int16_t count)
{
    row_blend::current_row_kernels().show_mask(destination, source, count);
}

void blend_row_show_mask_opaque(uint32_t* destination, const uint32_t* source, int16_t count)
{
    row_blend::current_row_kernels().show_mask_opaque(destination, source, count);
}
