// raster/float_plane_lines_avx2.cpp: the smoothing line kernels eight floats
// a step, with the portable kernels' order of operations (no fused
// multiply-add), so the results are equal bit for bit; the portable kernel
// finishes the last samples of a line.
#include "raster/float_plane_lines_internal.h"

#include <immintrin.h>

#include "raster/float_plane_lines.h"

#define FLOAT_PLANE_AVX2 [[gnu::target("avx2")]]

namespace {

FLOAT_PLANE_AVX2 inline __m256 mix3(const float* a, const float* b, const float* c, int32_t i)
{
    const __m256 vb = _mm256_loadu_ps(b + i);
    const __m256 sum =
        _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(a + i), _mm256_add_ps(vb, vb)), _mm256_loadu_ps(c + i));
    return _mm256_mul_ps(sum, _mm256_set1_ps(0.25f));
}

} // namespace

FLOAT_PLANE_AVX2 void smooth_mix3_avx2(float* out, const float* a, const float* b, const float* c, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(out + i, mix3(a, b, c, i));
    smooth_mix3_portable(out + i, a + i, b + i, c + i, n - i);
}

FLOAT_PLANE_AVX2 void smooth_mix3_blend_avx2(float* out, const float* a, const float* b, const float* c,
                                             float w, int32_t n)
{
    const __m256 vw = _mm256_set1_ps(w);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 p = _mm256_loadu_ps(out + i);
        const __m256 f = mix3(a, b, c, i);
        _mm256_storeu_ps(out + i, _mm256_add_ps(p, _mm256_mul_ps(vw, _mm256_sub_ps(f, p))));
    }
    smooth_mix3_blend_portable(out + i, a + i, b + i, c + i, w, n - i);
}
