// shell/view_kernels_avx2.cpp: the AVX2 forms of the span gathers and of the
// layer-mask scaling, eight pixels at a time; each gives exactly the words of
// its portable form. The last pixels of a span take masked loads and stores,
// so nothing outside the span is read or written.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "shell/view_kernels_internal.h"

namespace view_kernels {

namespace {

// t becomes 255 - ((m x (255 - t)) >> 8) in each 32-bit lane. m x (255 - t)
// is at most 65025, so a 16-bit multiply of each lane's low half is exact.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i scale_transparency(__m256i pixels, __m256i mask)
{
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i clear = _mm256_sub_epi32(full, _mm256_srli_epi32(pixels, 24));
    const __m256i t = _mm256_sub_epi32(full, _mm256_srli_epi32(_mm256_mullo_epi16(mask, clear), 8));
    return _mm256_or_si256(_mm256_and_si256(pixels, _mm256_set1_epi32(0xFFFFFF)), _mm256_slli_epi32(t, 24));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i lane_numbers()
{
    return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
}

// The 16.16 coordinate of eight pixels of a span, stepped eight pixels at a time.
struct LaneCoordinates {
    __m256i at, step;
};
[[gnu::target("avx2"), gnu::always_inline]] inline LaneCoordinates lane_coordinates(int32_t start,
                                                                                    int32_t step)
{
    return {_mm256_add_epi32(_mm256_set1_epi32(start),
                             _mm256_mullo_epi32(lane_numbers(), _mm256_set1_epi32(step))),
            _mm256_set1_epi32(step * 8)};
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i first_lanes(int32_t count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane_numbers());
}

// `count` (1 .. 8) pixels of a run along one source row stepping at most one
// column a pixel, either way: they read at most eight neighbouring source
// words, so one load and one permute make them. Only the words between the
// first and the last pixel's columns are loaded, only `count` words stored.
[[gnu::target("avx2"), gnu::always_inline]] inline void
gather_near_words(const uint32_t* row, int32_t u, __m256i steps, int32_t du, int32_t count, uint32_t* out)
{
    const int32_t a = u >> 16, b = (u + (count - 1) * du) >> 16;
    const int32_t low = std::min(a, b);
    const __m256i pick = _mm256_sub_epi32(
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(u), steps), 16), _mm256_set1_epi32(low));
    const __m256i words =
        _mm256_maskload_epi32(reinterpret_cast<const int*>(row + low), first_lanes(std::max(a, b) - low + 1));
    const __m256i result = _mm256_permutevar8x32_epi32(words, pick);
    if (count == 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
    else
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out), first_lanes(count), result);
}

// A run along one source row with |du| <= 1: enlarged, mirrored or both.
[[gnu::target("avx2")]] void gather_near_row(const uint32_t* row, const ClippedSpan& span, int32_t du,
                                             uint32_t* out)
{
    const __m256i steps = _mm256_mullo_epi32(lane_numbers(), _mm256_set1_epi32(du));
    int32_t u = span.u;
    for (int32_t i = 0; i < span.count; i += 8, u += 8 * du)
        gather_near_words(row, u, steps, du, std::min(8, span.count - i), out + i);
}

} // namespace

[[gnu::target("avx2")]] void apply_layer_mask_avx2(uint32_t* pixels, const uint8_t* mask, int32_t count)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(pixels + i);
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i)));
        _mm256_storeu_si256(at, scale_transparency(_mm256_loadu_si256(at), m));
    }
    apply_layer_mask_portable(pixels + i, mask + i, count - i);
}

[[gnu::target("avx2")]] void gather_span_words_avx2(const uint32_t* source, int32_t stride,
                                                    const ClippedSpan& span, int32_t du, int32_t dv,
                                                    uint32_t* out)
{
    if (span.kind == SpanKind::kRowConstant && du >= -0x10000 && du <= 0x10000) {
        gather_near_row(source + (span.v >> 16) * stride, span, du, out);
        return;
    }
    LaneCoordinates u = lane_coordinates(span.u, du), v = lane_coordinates(span.v, dv);
    const __m256i strides = _mm256_set1_epi32(stride);
    const auto* words = reinterpret_cast<const int*>(source);
    int32_t i = 0;
    for (; i + 8 <= span.count; i += 8) {
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v.at, 16), strides),
                                               _mm256_srai_epi32(u.at, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_i32gather_epi32(words, index, 4));
        u.at = _mm256_add_epi32(u.at, u.step);
        v.at = _mm256_add_epi32(v.at, v.step);
    }
    if (i == span.count)
        return;
    // The last pixels: only their lanes are read and stored.
    const __m256i last = first_lanes(span.count - i);
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v.at, 16), strides),
                                           _mm256_srai_epi32(u.at, 16));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), last,
                           _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), words, index, last, 4));
}

[[gnu::target("avx2")]] void apply_span_layer_mask_avx2(uint32_t* pixels, const uint8_t* mask_rows,
                                                        const ClippedSpan& span, int32_t du, int32_t dv)
{
    if ((reinterpret_cast<uintptr_t>(mask_rows) & 3) != 0) {
        apply_span_layer_mask_portable(pixels, mask_rows, span, du, dv);
        return;
    }
    // Each mask byte is read as the aligned word that holds it, so no read
    // reaches past the rows; the last pixels read and store only their lanes.
    LaneCoordinates u = lane_coordinates(span.u, du), v = lane_coordinates(span.v, dv);
    const __m256i row_bytes = _mm256_set1_epi32(kLayerMaskRowBytes);
    const auto* words = reinterpret_cast<const int*>(mask_rows);
    for (int32_t i = 0; i < span.count; i += 8) {
        const __m256i lanes = first_lanes(span.count - i);
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v.at, 16), row_bytes),
                                                _mm256_srai_epi32(u.at, 16));
        const __m256i held = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), words,
                                                         _mm256_srai_epi32(offset, 2), lanes, 4);
        const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(offset, _mm256_set1_epi32(3)), 3);
        const __m256i m = _mm256_and_si256(_mm256_srlv_epi32(held, shift), _mm256_set1_epi32(0xFF));
        auto* at = reinterpret_cast<int*>(pixels + i);
        _mm256_maskstore_epi32(at, lanes, scale_transparency(_mm256_maskload_epi32(at, lanes), m));
        u.at = _mm256_add_epi32(u.at, u.step);
        v.at = _mm256_add_epi32(v.at, v.step);
    }
}

} // namespace view_kernels
