// raster/row_blend_avx2_normal.cpp: AVX2 kernels of the normal method's
// vector formula (row_blend_normal_internal.h), every variant of its partial
// and opaque forms. The formula is noise-free and already works in 16-bit
// lanes, so a block of eight pixels is two registers of it.
#include <type_traits>

#include "raster/row_blend_avx2_internal.h"
#include "raster/row_blend_normal_internal.h"

namespace row_blend {
namespace {

using namespace avx2;

template <class Form, BlendVariant V> struct NormalAvx2 {
    static constexpr bool kOpaque = Form::value;

    // d + ((hi16((s - d) x 128 x W) + r) >> k); `spread` gives the top lanes
    // W = 0, so they keep D.
    ROW_BLEND_AVX2 static __m256i lane(__m256i s, __m256i d, __m256i w)
    {
        const __m256i r = _mm256_set1_epi16(int16_t(vector_round<V, kOpaque>()));
        const __m256i step = _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(s, d), 7), w);
        return _mm256_add_epi16(d, _mm256_srai_epi16(_mm256_add_epi16(step, r), vector_shift<V, kOpaque>()));
    }

    ROW_BLEND_AVX2 static void run(uint32_t* __restrict destination, const uint32_t* __restrict source,
                                   int16_t count)
    {
        const VectorOpacity opacity(g_row_blender_opacity);
        int32_t i = 0;
        for (; i + kBlock <= count; i += kBlock) {
            const __m256i w = per_pixel(source + i, destination + i, [opacity](uint32_t s, uint32_t d) {
                return uint32_t(vector_weight<V, kOpaque>(top_byte(s), top_byte(d), opacity));
            });
            const Lanes16 wl = spread(w);
            const Lanes16 s = widen(load8(source + i)), d = widen(load8(destination + i));
            store8(destination + i, narrow({lane(s.lo, d.lo, wl.lo), lane(s.hi, d.hi, wl.hi)}));
        }
        PortableRow<NormalVector<kOpaque>, V>::run(destination + i, source + i, int16_t(count - i));
    }
};

// The opaque `unmasked` form copies every source colour on both paths.
ROW_BLEND_AVX2 void copy_colours(uint32_t* __restrict destination, const uint32_t* __restrict source,
                                 int16_t count)
{
    int32_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        store8(destination + i, keep_top(load8(destination + i), load8(source + i)));
    PortableRow<NormalVector<true>, BlendVariant::unmasked>::run(destination + i, source + i,
                                                                 int16_t(count - i));
}

} // namespace

void add_avx2_normal(RowKernels& kernels)
{
    kernels.normal_vector = variant_row<NormalAvx2, std::false_type>();
    kernels.normal_opaque_vector = variant_row<NormalAvx2, std::true_type>();
    kernels.normal_opaque_vector[std::size_t(BlendVariant::unmasked)] = &copy_colours;
    kernels.family[std::size_t(BlendFamily::normal_opaque)][std::size_t(BlendVariant::unmasked)] =
        &copy_colours;
}

} // namespace row_blend
