// raster/row_blend_avx2_internal.h: building blocks of the AVX2 row kernels,
// included only by the row_blend_avx2*.cpp files.
//
// A kernel works on blocks of eight pixels and leaves the last count % 8 to
// its portable kernel, which is its reference: every block gives exactly the
// portable results, noise included. Per-pixel values that the portable code
// computes with the shared formulas (weights, targets) are computed here with
// the same formulas in loops over the eight pixels, which the compiler turns
// into 32-bit lane arithmetic; only the 16-bit lane arithmetic of the mixes is
// written with intrinsics.
//
// Every function here carries the AVX2 target: callers must be AVX2 kernels,
// which run only when kernels_use_avx2().
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "raster/dither_tables.h"
#include "raster/row_blend_internal.h"

// Kernels, and the helpers they must inline (a call would pass 256-bit values
// between functions of different targets).
#define ROW_BLEND_AVX2 __attribute__((target("avx2")))
#define ROW_BLEND_AVX2_INLINE __attribute__((target("avx2"), always_inline))

namespace row_blend::avx2 {

constexpr int32_t kBlock = 8;

ROW_BLEND_AVX2_INLINE inline __m256i load8(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
ROW_BLEND_AVX2_INLINE inline void store8(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Eight values of a per-pixel function of the source and destination pixels.
template <class F>
ROW_BLEND_AVX2_INLINE inline __m256i per_pixel(const uint32_t* source, const uint32_t* dest, F f)
{
    alignas(32) uint32_t v[kBlock];
    for (int32_t j = 0; j < kBlock; ++j)
        v[j] = f(source[j], dest[j]);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
}

// The variant's weights of eight pixels, one in each 32-bit lane.
template <BlendVariant V>
ROW_BLEND_AVX2_INLINE inline __m256i weights(const uint32_t* source, const uint32_t* dest, uint32_t opacity)
{
    return per_pixel(source, dest,
                     [opacity](uint32_t s, uint32_t d) { return variant_weight<V>(s, d, opacity); });
}

// The colour bytes of `colour` with the top bytes of `dest`.
ROW_BLEND_AVX2_INLINE inline __m256i keep_top(__m256i dest, __m256i colour)
{
    const __m256i top = _mm256_set1_epi32(int32_t(kTopByte));
    return _mm256_or_si256(_mm256_and_si256(dest, top), _mm256_andnot_si256(top, colour));
}

// Pixels as 16-bit lanes: `lo` holds pixels 0, 1, 4, 5 and `hi` pixels 2, 3,
// 6, 7 (the order of the in-lane unpacks), each as blue, green, red, top.
struct Lanes16 {
    __m256i lo, hi;
};
ROW_BLEND_AVX2_INLINE inline Lanes16 widen(__m256i pixels)
{
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi8(pixels, zero), _mm256_unpackhi_epi8(pixels, zero)};
}
// Back to pixels, each lane saturated to 0..255.
ROW_BLEND_AVX2_INLINE inline __m256i narrow(Lanes16 lanes)
{
    return _mm256_packus_epi16(lanes.lo, lanes.hi);
}
// One 16-bit value per pixel (in the low half of its 32-bit lane) spread to
// the pixel's blue, green and red lanes in the order of `widen`; its top lane
// gets 0, so a weight leaves the top byte where it is.
ROW_BLEND_AVX2_INLINE inline Lanes16 spread(__m256i per_pixel_values)
{
    constexpr char z = char(0x80);                                                      // a zero byte
    const __m256i lo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, z, z, 4, 5, 4, 5, 4, 5, z, z, //
                                        0, 1, 0, 1, 0, 1, z, z, 4, 5, 4, 5, 4, 5, z, z);
    const __m256i hi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, z, z, 12, 13, 12, 13, 12, 13, z, z, //
                                        8, 9, 8, 9, 8, 9, z, z, 12, 13, 12, 13, 12, 13, z, z);
    return {_mm256_shuffle_epi8(per_pixel_values, lo), _mm256_shuffle_epi8(per_pixel_values, hi)};
}
// Eight consecutive entries of four 16-bit lanes, in the order of `widen`.
ROW_BLEND_AVX2_INLINE inline Lanes16 entries_in_widen_order(const void* entries)
{
    const __m256i first = load8(entries);
    const __m256i second = load8(static_cast<const uint8_t*>(entries) + 32);
    return {_mm256_permute2x128_si256(first, second, 0x20), _mm256_permute2x128_si256(first, second, 0x31)};
}

// For each lane of `mixing` (all ones or all zeros), how many lanes before it
// are set: the ring entry a mixing pixel takes when unmixed pixels take none.
ROW_BLEND_AVX2_INLINE inline __m256i ranks(__m256i mixing)
{
    const __m256i ones = _mm256_srli_epi32(mixing, 31);
    __m256i sum = _mm256_add_epi32(ones, _mm256_slli_si256(ones, 4)); // within each half
    sum = _mm256_add_epi32(sum, _mm256_slli_si256(sum, 8));
    const __m256i low_total = _mm256_permutevar8x32_epi32(sum, _mm256_set1_epi32(3));
    sum = _mm256_add_epi32(sum, _mm256_blend_epi32(_mm256_setzero_si256(), low_total, 0xF0));
    return _mm256_sub_epi32(sum, ones);
}
// The number of set lanes of `mixing`.
ROW_BLEND_AVX2_INLINE inline int32_t count_set(__m256i mixing)
{
    return __builtin_popcount(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(mixing))));
}

// ---- The dithered mix of eight pixels (pixel_colour.h), by the formula the
// vector switch chooses. Each mixing pixel takes an entry of that formula's
// ring: the next eight in order when all mix (`consecutive`), or by rank
// (`ranked`).

// Vector formula: d + ((hi16(128 (c - d) x w15) + m) >> 6), saturated, with m
// the entry's noise in every lane.
struct VectorMix {
    using Noise = Lanes16;
    static DitherRing<DitherLanes4>& ring() { return g_dither_table_x4; }
    ROW_BLEND_AVX2_INLINE static Noise consecutive(const DitherLanes4* cursor)
    {
        return entries_in_widen_order(cursor);
    }
    ROW_BLEND_AVX2_INLINE static Noise ranked(const DitherLanes4* cursor, __m256i rank)
    {
        // The first two lanes of entries 0 .. 7 in the eight 32-bit lanes,
        // then each pixel's, spread as `spread` does.
        const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
        const __m256i pairs = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(load8(cursor), evens),
                                                 _mm256_permutevar8x32_epi32(load8(cursor + 4), evens), 0xF0);
        const __m256i pair = _mm256_permutevar8x32_epi32(pairs, rank);
        return {_mm256_unpacklo_epi32(pair, pair), _mm256_unpackhi_epi32(pair, pair)};
    }
    ROW_BLEND_AVX2_INLINE static __m256i mix(__m256i dest, __m256i target, __m256i w, const Noise& m)
    {
        const Lanes16 d = widen(dest), c = widen(target);
        const Lanes16 w15 = spread(_mm256_srli_epi32(w, 1));
        return narrow({lane(d.lo, c.lo, w15.lo, m.lo), lane(d.hi, c.hi, w15.hi, m.hi)});
    }
    ROW_BLEND_AVX2_INLINE static __m256i lane(__m256i d, __m256i c, __m256i w15, __m256i m)
    {
        const __m256i step = _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(c, d), 7), w15);
        return _mm256_add_epi16(d, _mm256_srai_epi16(_mm256_add_epi16(step, m), 6));
    }
};

// Scalar formula: d + floor(((c - d) x w15 + n) / 32768) per channel.
struct ScalarMix {
    using Noise = __m256i;
    static DitherRing<int32_t>& ring() { return g_dither_table; }
    ROW_BLEND_AVX2_INLINE static Noise consecutive(const int32_t* cursor) { return load8(cursor); }
    ROW_BLEND_AVX2_INLINE static Noise ranked(const int32_t* cursor, __m256i rank)
    {
        return _mm256_permutevar8x32_epi32(load8(cursor), rank);
    }
    ROW_BLEND_AVX2_INLINE static __m256i mix(__m256i dest, __m256i target, __m256i w, Noise n)
    {
        const __m256i w15 = _mm256_srli_epi32(w, 1);
        const __m256i byte = _mm256_set1_epi32(0xFF);
        __m256i out = _mm256_setzero_si256();
        for (int shift = 0; shift < 24; shift += 8) {
            const __m256i d = _mm256_and_si256(_mm256_srli_epi32(dest, shift), byte);
            const __m256i c = _mm256_and_si256(_mm256_srli_epi32(target, shift), byte);
            const __m256i step = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(c, d), w15), n);
            const __m256i v = _mm256_add_epi32(d, _mm256_srai_epi32(step, 15));
            out = _mm256_or_si256(out, _mm256_slli_epi32(v, shift));
        }
        return out;
    }
};

} // namespace row_blend::avx2
