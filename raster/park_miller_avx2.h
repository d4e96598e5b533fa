// raster/park_miller_avx2.h: eight steps of a Park-Miller generator at once,
// for the AVX2 kernels of the dissolve methods (the layer blenders draw from
// the program's generator, the engine's compositors from the engine's own).
//
// A step multiplies the state by 16807 modulo 2^31 - 1, so the states k steps
// on are the state times 16807^k: eight independent products, one per lane.
// Only for states 1 .. 2^31 - 2, the only ones the generators produce.
#pragma once
#include <immintrin.h>

#include <array>
#include <cstdint>

namespace park_miller_avx2 {

constexpr int64_t kModulus = 0x7FFFFFFF;

// 16807^k modulo 2^31 - 1 for k = 0 .. 8.
inline constexpr std::array<int64_t, 9> kPowers = [] {
    std::array<int64_t, 9> powers{};
    int64_t power = 1;
    for (int64_t& p : powers) {
        p = power;
        power = power * 16807 % kModulus;
    }
    return powers;
}();

// a x b modulo 2^31 - 1 in the low 32 bits of each 64-bit lane, for a and b
// in 1 .. 2^31 - 2 (2^31 is 1 modulo 2^31 - 1; the product of two such
// values is never a multiple of the prime modulus).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i mul_mod(__m256i a, __m256i b)
{
    const __m256i modulus = _mm256_set1_epi64x(kModulus);
    const __m256i product = _mm256_mul_epu32(a, b);
    const __m256i sum = _mm256_add_epi64(_mm256_and_si256(product, modulus), _mm256_srli_epi64(product, 31));
    return _mm256_sub_epi64(sum, _mm256_and_si256(_mm256_cmpgt_epi64(sum, modulus), modulus));
}

// Lane k (0 .. 7, in 32-bit lanes) holds state x 16807^(first + k) modulo
// 2^31 - 1: with first 1 the eight states after `state`, with first 0 the
// state itself and the seven after it.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i states8(int32_t state, int first)
{
    const __m256i s = _mm256_set1_epi64x(state);
    const int64_t* p = kPowers.data() + first;
    const __m256i even = mul_mod(s, _mm256_setr_epi64x(p[0], p[2], p[4], p[6]));
    const __m256i odd = mul_mod(s, _mm256_setr_epi64x(p[1], p[3], p[5], p[7]));
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

} // namespace park_miller_avx2
