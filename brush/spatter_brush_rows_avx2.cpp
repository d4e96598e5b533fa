// brush/spatter_brush_rows_avx2.cpp: the spray engines' row kernels over
// eight pixels at a time. Each lane repeats the portable per-pixel formula of
// spatter_brush_rows.h operation for operation in single precision (this file
// enables AVX2 only, so no multiply-add is fused), which keeps the results
// bit-identical; the portable loop finishes the last pixels of a row.
#include <immintrin.h>

#include "brush/spatter_brush_rows.h"

#define SPATTER_AVX2 __attribute__((target("avx2")))

namespace {

constexpr int32_t kSprayLanes = 8;

SPATTER_AVX2 inline __m256 spray_lane_columns(int32_t first)
{
    return _mm256_cvtepi32_ps(
        _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// The weight profiles as compile-time choices, so the block loops carry no
// branch on the profile.
template <int Kind> SPATTER_AVX2 inline __m256 drop_weight8(__m256 s, __m256 radius)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 s2 = _mm256_mul_ps(s, s);
    if constexpr (Kind == 1)
        return _mm256_sub_ps(one, s2);
    else if constexpr (Kind == 2)
        return _mm256_add_ps(_mm256_sub_ps(one, _mm256_mul_ps(_mm256_set1_ps(3.0f), s2)),
                             _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(2.0f), s2), s));
    else if constexpr (Kind == 3)
        return _mm256_sub_ps(one, s);
    else if constexpr (Kind == 4)
        return _mm256_mul_ps(_mm256_sub_ps(one, s), _mm256_sub_ps(one, s));
    else if constexpr (Kind == 6)
        return _mm256_min_ps(_mm256_mul_ps(radius, _mm256_sub_ps(one, s)), one);
    else
        return s;
}

template <int Profile> SPATTER_AVX2 inline __m256 projection_weight8(__m256 t)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    if constexpr (Profile == 1)
        return _mm256_mul_ps(t, t);
    else if constexpr (Profile == 2)
        return _mm256_mul_ps(_mm256_mul_ps(t, t),
                             _mm256_sub_ps(_mm256_set1_ps(3.0f), _mm256_mul_ps(_mm256_set1_ps(2.0f), t)));
    else if constexpr (Profile == 4)
        return _mm256_sub_ps(one, _mm256_mul_ps(_mm256_sub_ps(one, t), _mm256_sub_ps(one, t)));
    else if constexpr (Profile == 5)
        return _mm256_mul_ps(_mm256_sub_ps(one, t), _mm256_sub_ps(one, t));
    else if constexpr (Profile == 6)
        return one;
    else
        return t;
}

// trunc(v x 65536 + 0.5) where `keep` is set, else 0.
SPATTER_AVX2 inline __m256i spray_coverage8(__m256 value, __m256 keep)
{
    const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(value, _mm256_set1_ps(65536.0f)), _mm256_set1_ps(0.5f));
    return _mm256_and_si256(_mm256_cvttps_epi32(scaled), _mm256_castps_si256(keep));
}

// One colour channel of eight pixels moved by g: ch + ((s - ch) g + 0x8000 >> 16).
SPATTER_AVX2 inline __m256i spray_blend_channel8(__m256i pixels, __m256i colours, __m256i g, int shift)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i ch = _mm256_and_si256(_mm256_srli_epi32(pixels, shift), byte);
    const __m256i source = _mm256_and_si256(_mm256_srli_epi32(colours, shift), byte);
    const __m256i moved = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(source, ch), g), _mm256_set1_epi32(0x8000)), 16);
    return _mm256_slli_epi32(_mm256_add_epi32(ch, moved), shift);
}

template <int Kind>
SPATTER_AVX2 int32_t drop_blocks(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage)
{
    const __m256 x = _mm256_set1_ps(drop.x);
    const __m256 radius = _mm256_set1_ps(drop.radius);
    const __m256 inv_radius = _mm256_set1_ps(drop.inv_radius);
    const __m256 dy2 = _mm256_set1_ps(drop.dy * drop.dy);
    const __m256 opacity = _mm256_set1_ps(drop.opacity);
    const __m256 one = _mm256_set1_ps(1.0f);
    int32_t i = 0;
    for (; i + kSprayLanes <= count; i += kSprayLanes) {
        const __m256 dx = _mm256_mul_ps(_mm256_sub_ps(spray_lane_columns(first + i), x), inv_radius);
        const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(dx, dx), dy2);
        const __m256 inside = _mm256_cmp_ps(d2, one, _CMP_LT_OQ);
        // Lanes outside the disc take the root of a value at least 1; their
        // result is masked off.
        const __m256 weight = drop_weight8<Kind>(_mm256_sqrt_ps(d2), radius);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coverage + i),
                            spray_coverage8(_mm256_mul_ps(weight, opacity), inside));
    }
    return i;
}

template <int Profile>
SPATTER_AVX2 int32_t projection_blocks(const ProjectionRow& row, int32_t first, int32_t count,
                                       int32_t* coverage)
{
    const __m256 x = _mm256_set1_ps(row.x);
    const __m256 ry2 = _mm256_set1_ps(row.ry * row.ry);
    const __m256 rz2 = _mm256_set1_ps(row.rz * row.rz);
    const __m256 ax = _mm256_set1_ps(row.axis[0]);
    const __m256 dot_y = _mm256_set1_ps(row.ry * row.axis[1]);
    const __m256 dot_z = _mm256_set1_ps(row.rz * row.axis[2]);
    const __m256 cos_a = _mm256_set1_ps(row.cos_a);
    const __m256 inv_span = _mm256_set1_ps(row.inv_span);
    const __m256 opacity = _mm256_set1_ps(row.opacity);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    int32_t i = 0;
    for (; i + kSprayLanes <= count; i += kSprayLanes) {
        const __m256 rx = _mm256_sub_ps(spray_lane_columns(first + i), x);
        const __m256 length2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(rx, rx), ry2), rz2);
        const __m256 has_length = _mm256_cmp_ps(length2, zero, _CMP_GT_OQ);
        const __m256 dot = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(rx, ax), dot_y), dot_z);
        const __m256 k = _mm256_div_ps(dot, _mm256_sqrt_ps(length2));
        const __m256 inside = _mm256_and_ps(has_length, _mm256_cmp_ps(k, cos_a, _CMP_GT_OQ));
        const __m256 t = _mm256_mul_ps(_mm256_sub_ps(k, cos_a), inv_span);
        const __m256 value = _mm256_mul_ps(opacity, projection_weight8<Profile>(t));
        const __m256 painted = _mm256_and_ps(inside, _mm256_cmp_ps(value, zero, _CMP_GT_OQ));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coverage + i),
                            spray_coverage8(_mm256_min_ps(value, one), painted));
    }
    return i;
}

} // namespace

SPATTER_AVX2 int32_t drop_coverage_row_avx2(const DropRow& drop, int32_t first, int32_t count,
                                            int32_t* coverage)
{
    switch (drop.kind) {
    case 1:
        return drop_blocks<1>(drop, first, count, coverage);
    case 2:
        return drop_blocks<2>(drop, first, count, coverage);
    case 3:
        return drop_blocks<3>(drop, first, count, coverage);
    case 4:
        return drop_blocks<4>(drop, first, count, coverage);
    case 6:
        return drop_blocks<6>(drop, first, count, coverage);
    default:
        return drop_blocks<0>(drop, first, count, coverage);
    }
}

SPATTER_AVX2 int32_t projection_coverage_row_avx2(const ProjectionRow& row, int32_t first, int32_t count,
                                                  int32_t* coverage)
{
    switch (row.profile) {
    case 1:
        return projection_blocks<1>(row, first, count, coverage);
    case 2:
        return projection_blocks<2>(row, first, count, coverage);
    case 4:
        return projection_blocks<4>(row, first, count, coverage);
    case 5:
        return projection_blocks<5>(row, first, count, coverage);
    case 6:
        return projection_blocks<6>(row, first, count, coverage);
    default:
        return projection_blocks<3>(row, first, count, coverage);
    }
}

SPATTER_AVX2 int32_t blend_plain_row_avx2(uint32_t* pixels, const int32_t* coverage, int32_t count,
                                          uint32_t colour, const uint32_t* colours, int32_t mask_mode)
{
    const __m256i top_mask = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i constant = _mm256_set1_epi32(int32_t(colour));
    int32_t i = 0;
    for (; i + kSprayLanes <= count; i += kSprayLanes) {
        auto* at = reinterpret_cast<__m256i*>(pixels + i);
        const __m256i p = _mm256_loadu_si256(at);
        __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage + i));
        if (mask_mode != 1) {
            __m256i top = _mm256_srli_epi32(p, 24);
            if (mask_mode != 2)
                top = _mm256_sub_epi32(_mm256_set1_epi32(255), top);
            g = _mm256_mullo_epi32(g, top);
            g = _mm256_srai_epi32(_mm256_add_epi32(g, _mm256_srai_epi32(g, 8)), 8);
        }
        const __m256i c =
            colours != nullptr ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i)) : constant;
        __m256i result = _mm256_and_si256(p, top_mask);
        result = _mm256_or_si256(result, spray_blend_channel8(p, c, g, 0));
        result = _mm256_or_si256(result, spray_blend_channel8(p, c, g, 8));
        result = _mm256_or_si256(result, spray_blend_channel8(p, c, g, 16));
        _mm256_storeu_si256(at, result);
    }
    return i;
}
