// shell/view_kernels_avx2.cpp: the layer-mask scaling of a floater row, eight
// pixels at a time. m x (255 - t) is at most 65025, so a 16-bit multiply of
// each 32-bit lane's low half is exact and the words equal the portable ones.
#include <immintrin.h>

#include "shell/view_kernels_internal.h"

namespace view_kernels {

[[gnu::target("avx2")]] void apply_layer_mask_avx2(uint32_t* pixels, const uint8_t* mask, int32_t count)
{
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i colour = _mm256_set1_epi32(0xFFFFFF);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(pixels + i);
        const __m256i p = _mm256_loadu_si256(at);
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i)));
        const __m256i clear = _mm256_sub_epi32(full, _mm256_srli_epi32(p, 24));
        const __m256i t = _mm256_sub_epi32(full, _mm256_srli_epi32(_mm256_mullo_epi16(m, clear), 8));
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_and_si256(p, colour), _mm256_slli_epi32(t, 24)));
    }
    apply_layer_mask_portable(pixels + i, mask + i, count - i);
}

} // namespace view_kernels
