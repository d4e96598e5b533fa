// layers/area_fills_avx2.cpp: the layer paint rule eight pixels at a time.
// The rule's first two steps need no case for t = 0 or t = 255: over white
// at t = 0 gives the colour back and the transparency formula gives 0 and
// 255 - J there, so only the unpremultiplying step is chosen per lane. The
// scalar kernel finishes the tail.
#include <immintrin.h>

#include "layers/area_fills.h"
#include "layers/area_fills_internal.h"

namespace {

// Built once per row so that the block loop doesn't broadcast them again. byte and k255 hold the
// same number, one used as a mask and the other in arithmetic; half15 and half16 round the shifts
// by 15 and 16. u is j as a 15-bit fraction: j = 128 gives 16448, about half of 32768.
struct PaintConstants {
    __m256i byte, k255, half15, half16, u, inverse_j, inverse_j_257;
};

__attribute__((target("avx2"))) inline __m256i paint_channel(__m256i old, __m256i src, __m256i white_weight,
                                                             const PaintConstants& k)
{
    // Over white: 255 - (((255 - c) x 257 x (255 - t) + 32768) >> 16).
    const __m256i seen = _mm256_sub_epi32(
        k.k255,
        _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(k.k255, old), white_weight), k.half16), 16));
    // The shift must be arithmetic because src - seen can be negative. With seen 200, src 100 and
    // u 16448 the step is -50, giving 150.
    const __m256i step = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(src, seen), k.u), k.half15), 15);
    return _mm256_add_epi32(seen, step);
}

// Needs c >= t, which the caller ensures by passing the lane minimum as t. For t = 55 the scale is
// 41779, so c = 55 becomes 0 and c = 255 stays 255.
__attribute__((target("avx2"))) inline __m256i unpremultiply(__m256i c, __m256i t, __m256i scale,
                                                             const PaintConstants& k)
{
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(c, t), scale), k.half15),
                             15);
}

__attribute__((target("avx2"))) inline __m256i paint8(__m256i o, __m256i s, const PaintConstants& k)
{
    // A logical shift, so a top byte of 128 or more doesn't come out negative.
    const __m256i t = _mm256_srli_epi32(o, 24);
    const __m256i inverse_t = _mm256_sub_epi32(k.k255, t);
    const __m256i white_weight = _mm256_mullo_epi32(inverse_t, _mm256_set1_epi32(257));
    __m256i r = paint_channel(_mm256_and_si256(_mm256_srli_epi32(o, 16), k.byte),
                              _mm256_and_si256(_mm256_srli_epi32(s, 16), k.byte), white_weight, k);
    __m256i g = paint_channel(_mm256_and_si256(_mm256_srli_epi32(o, 8), k.byte),
                              _mm256_and_si256(_mm256_srli_epi32(s, 8), k.byte), white_weight, k);
    __m256i b = paint_channel(_mm256_and_si256(o, k.byte), _mm256_and_si256(s, k.byte), white_weight, k);
    // T = 255 - J - (((255 - J) x (255 - t) x 257 + 32768) >> 16).
    __m256i big_t = _mm256_sub_epi32(
        k.inverse_j,
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(inverse_t, k.inverse_j_257), k.half16), 16));
    // Lanes where T is 0 are already final. That can happen with t above 0 too: t = 1 at j = 254
    // rounds to T = 0.
    const __m256i partial = _mm256_and_si256(_mm256_cmpgt_epi32(big_t, _mm256_setzero_si256()),
                                             _mm256_cmpgt_epi32(k.k255, big_t));
    // Skips the gather and three multiplications when no lane is left partly transparent, as over
    // an opaque layer.
    if (!_mm256_testz_si256(partial, partial)) {
        // T is lowered to the smallest channel so that no channel goes negative when it is
        // subtracted: T = 64 with b = 40 stores 40. Every lane's minimum also stays within the
        // table, which matters because the gather reads unchosen lanes too.
        const __m256i low = _mm256_min_epi32(_mm256_min_epi32(big_t, r), _mm256_min_epi32(g, b));
        const __m256i scale = _mm256_i32gather_epi32(area_fills_detail::kUnpremultiply.data(), low, 4);
        r = _mm256_blendv_epi8(r, unpremultiply(r, low, scale, k), partial);
        g = _mm256_blendv_epi8(g, unpremultiply(g, low, scale, k), partial);
        b = _mm256_blendv_epi8(b, unpremultiply(b, low, scale, k), partial);
        big_t = _mm256_blendv_epi8(big_t, low, partial);
    }
    // Each value fits in 0..255, so the shifted parts can't overlap.
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(big_t, 24), _mm256_slli_epi32(r, 16)),
                           _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}

} // namespace

// Call only where the processor has AVX2, as layer_paint_row checks. The rows must not overlap.
__attribute__((target("avx2"))) void
area_fills_detail::layer_paint_row_avx2(uint32_t* __restrict row, const uint32_t* __restrict source,
                                        int32_t count, int32_t j)
{
    // j = 0 must return the old pixel untouched, but the lane arithmetic would turn a fully
    // transparent pixel's hidden colour white. The count test also keeps row[0] from being read in
    // an empty row.
    if (j <= 0 || j >= 255 || count < 8) {
        layer_paint_row_scalar(row, source, count, j);
        return;
    }
    const PaintConstants k{_mm256_set1_epi32(0xFF),           _mm256_set1_epi32(255),
                           _mm256_set1_epi32(16384),          _mm256_set1_epi32(32768),
                           _mm256_set1_epi32((j * 257) >> 1), _mm256_set1_epi32(255 - j),
                           _mm256_set1_epi32((255 - j) * 257)};
    // A run of one old pixel under one source colour is painted once.
    __m256i last_old = _mm256_set1_epi32(int32_t(~row[0]));
    __m256i last_source = _mm256_setzero_si256();
    __m256i last = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i same =
            _mm256_and_si256(_mm256_cmpeq_epi32(o, last_old), _mm256_cmpeq_epi32(s, last_source));
        // The mask has one bit per byte, so -1 means that all eight lanes match in both old pixel
        // and source.
        if (_mm256_movemask_epi8(same) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), last);
            continue;
        }
        const __m256i painted = paint8(o, s, k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), painted);
        // Remembered only when the eight were one pixel under one colour.
        const __m256i o0 = _mm256_permutevar8x32_epi32(o, _mm256_setzero_si256());
        const __m256i s0 = _mm256_permutevar8x32_epi32(s, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi32(o, o0), _mm256_cmpeq_epi32(s, s0))) ==
            -1) {
            // These three change together, since a later match stores last without painting.
            last_old = o0;
            last_source = s0;
            last = painted;
        }
    }
    // At most seven pixels remain: a count of 21 leaves five, and a count of 0 returns at once.
    layer_paint_row_scalar(row + i, source + i, count - i, j);
}
