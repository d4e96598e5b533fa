// The colour table lookup eight pixels at a time: three gathers from the
// widened tables; the portable kernel finishes the tail.
#include <immintrin.h>

#include "color/color_tables_lookup.h"

// Maps the colour bytes in blocks of eight pixels and leaves the last 0 to 7 to lookup_rgb_scalar.
// It needs a processor with AVX2 and does not test for one itself.
__attribute__((target("avx2"))) void color_tables_detail::lookup_rgb_avx2(const ColorTablesLookup& lookup,
                                                                          const uint32_t* src, uint32_t* dst,
                                                                          int32_t count)
{
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i top = _mm256_set1_epi32(int32_t(0xFF000000u));
    const auto* red = reinterpret_cast<const int*>(lookup.red);
    const auto* green = reinterpret_cast<const int*>(lookup.green);
    const auto* blue = reinterpret_cast<const int*>(lookup.blue);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Both rows are read before the store, so src and dst may be the same row.
        const __m256i kept =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i)), top);
        // The mask keeps each index within 0 to 255; the scale of 4 is an entry's size in bytes.
        const __m256i r = _mm256_i32gather_epi32(red, _mm256_and_si256(_mm256_srli_epi32(p, 16), low), 4);
        const __m256i g = _mm256_i32gather_epi32(green, _mm256_and_si256(_mm256_srli_epi32(p, 8), low), 4);
        const __m256i b = _mm256_i32gather_epi32(blue, _mm256_and_si256(p, low), 4);
        const __m256i out = _mm256_or_si256(_mm256_or_si256(kept, r), _mm256_or_si256(g, b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    // With count 19 the loop stops at i = 16 and three pixels remain.
    lookup_rgb_scalar(lookup, src + i, dst + i, count - i);
}
