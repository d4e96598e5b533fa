// media/impasto_rows_avx2.cpp: the slope and shading loops eight pixels a
// step (see the header).
#include "media/impasto_rows_internal.h"

#include <immintrin.h>

// Turns rows of composited depth into packed x and y slopes, then lights a colour row by looking
// those slopes up in a table. slopes_avx2 leaves two signed bytes at the top of each output word,
// and shade_avx2 reads the same two bytes back as a table index, so the packing and the slope
// range must agree between them. The attribute enables AVX2 for the marked functions alone, and
// nothing here tests the processor, so a caller must know that AVX2 is present. Both loops return
// the first pixel not done, which leaves fewer than eight when they start with i at 1 or above and
// no greater than count.
#define IMPASTO_AVX2 [[gnu::target("avx2")]]

namespace {

constexpr int32_t kSlopeMax = 127;
constexpr int32_t kSide = 2 * kSlopeMax + 1;

IMPASTO_AVX2 inline __m256i load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// One channel of eight pixels: (ambient + (colour12 x diffuse >> 12) + highlight) x 255 + 2048 >> 12, 0 ..
// 255.
IMPASTO_AVX2 inline __m256i shade_channel(__m256i ambient, __m256i colour12, __m256i diffuse,
                                          __m256i highlight)
{
    // A 12-bit colour is at most 4080, so its product with a 16-bit diffuse value stays below 2^27
    // and the low 32 bits that mullo keeps are the whole product.
    const __m256i v = _mm256_add_epi32(
        _mm256_add_epi32(ambient, _mm256_srai_epi32(_mm256_mullo_epi32(colour12, diffuse), 12)), highlight);
    // (v << 8) - v is v x 255, and 2048 is half of 4096, so the shift rounds to nearest. With
    // ambient 1000, colour 2048, diffuse 2048 and no highlight, v is 2024 and the result (516120 +
    // 2048) >> 12 = 126.
    const __m256i scaled = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(v, 8), v), _mm256_set1_epi32(2048)), 12);
    return _mm256_max_epi32(_mm256_min_epi32(scaled, _mm256_set1_epi32(255)), _mm256_setzero_si256());
}

} // namespace

namespace impasto_rows {

IMPASTO_AVX2 int32_t slopes_avx2(const uint32_t* current, const uint32_t* previous, uint32_t* out, int32_t i,
                                 int32_t count, float k)
{
    // Pixel 0 has no left neighbour in the row, and the loop would read current[-1]; returning i
    // unchanged leaves it to the caller.
    if (i < 1)
        return i;
    const __m256i bits = _mm256_set1_epi32(0x00FFFFFF);
    const __m256 kv = _mm256_set1_ps(k);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 scale = _mm256_set1_ps(127.0f);
    const __m256i high = _mm256_set1_epi32(kSlopeMax);
    const __m256i low = _mm256_set1_epi32(-kSlopeMax);
    const __m256i kept_bits = _mm256_set1_epi32(0xFFFF);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    for (; i + 8 <= count; i += 8) {
        const __m256i d = _mm256_and_si256(load8(current + i), bits);
        const __m256i before = _mm256_and_si256(load8(current + i - 1), bits);
        const __m256i up = _mm256_and_si256(load8(previous + i), bits);
        // The masks drop the coverage byte, so a difference lies within +-16777215, which a float
        // holds exactly.
        const __m256 gx = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(before, d)), kv);
        const __m256 gy = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(d, up)), kv);
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(gx, gx), _mm256_mul_ps(gy, gy)), one);
        const __m256 r = _mm256_div_ps(one, _mm256_sqrt_ps(sum));
        // Scaling by r = 1 / sqrt(gx² + gy² + 1) bounds the slope, and the conversion truncates
        // toward zero. With gx = 3 and gy = 0, r is about 0.316 and sx is 120.
        __m256i sx = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(gx, scale), r));
        __m256i sy = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(gy, scale), r));
        // A NaN converts to the lowest integer, which this clamp brings to -127, so -128 never
        // reaches the table index.
        sx = _mm256_max_epi32(_mm256_min_epi32(sx, high), low);
        sy = _mm256_max_epi32(_mm256_min_epi32(sy, high), low);
        const __m256i kept = _mm256_and_si256(load8(out + i), kept_bits);
        // Shifting sx by 24 discards its sign extension, but sy must be masked first, or a
        // negative sy would set all the bits of the x slope.
        const __m256i word = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi32(sx, 24), _mm256_slli_epi32(_mm256_and_si256(sy, byte), 16)),
            kept);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), word);
    }
    return i;
}

IMPASTO_AVX2 int32_t shade_avx2(const LightMapEntry* table, const uint32_t* colours, const uint32_t* slopes,
                                uint32_t* out, int32_t i, int32_t count, const int16_t ambient12[3])
{
    const __m256i ambient_r = _mm256_set1_epi32(ambient12[0]);
    const __m256i ambient_g = _mm256_set1_epi32(ambient12[1]);
    const __m256i ambient_b = _mm256_set1_epi32(ambient12[2]);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i side = _mm256_set1_epi32(kSide);
    // The offset 32512 moves slopes of -127 .. 127 to an index from 0: (-127, -127) gives 0, flat
    // gives 32512 and (127, 127) gives 65024, the last entry.
    const __m256i base = _mm256_set1_epi32(kSlopeMax * kSide + kSlopeMax);
    // Pixels 0, 1, 4, 5 to the first gather and 2, 3, 6, 7 to the second,
    // so that unpacking gives each channel in pixel order.
    const __m256i split = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const auto* entries = reinterpret_cast<const long long*>(table);
    for (; i + 8 <= count; i += 8) {
        const __m256i w = load8(slopes + i);
        const __m256i index =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(w, 24), side), base),
                             _mm256_srai_epi32(_mm256_slli_epi32(w, 8), 24));
        const __m256i order = _mm256_permutevar8x32_epi32(index, split);
        // Scale 8 makes each index step one table entry, so the code depends on an entry being
        // four 16-bit values in the order highlight, red, green, blue.
        const __m256i g0 = _mm256_i32gather_epi64(entries, _mm256_castsi256_si128(order), 8);
        const __m256i g1 = _mm256_i32gather_epi64(entries, _mm256_extracti128_si256(order, 1), 8);
        // Per 128-bit lane: g0 holds pixels 0, 1 (then 4, 5), g1 pixels 2, 3 (then 6, 7).
        const __m256i t0 = _mm256_unpacklo_epi16(g0, g1); // 0 2 interleaved (4 6)
        const __m256i t1 = _mm256_unpackhi_epi16(g0, g1); // 1 3 (5 7)
        const __m256i u0 = _mm256_unpacklo_epi16(t0, t1); // highlight 0 1 2 3, red 0 1 2 3 (4 .. 7)
        const __m256i u1 = _mm256_unpackhi_epi16(t0, t1); // green, blue
        // Unpacking works within 128-bit lanes, so u0 holds highlight 0-3, red 0-3, highlight 4-7,
        // red 4-7; swapping the middle quarters puts the eight highlights in the low half and the
        // reds in the high half.
        const __m256i hr = _mm256_permute4x64_epi64(u0, _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i gb = _mm256_permute4x64_epi64(u1, _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i highlight = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(hr));
        const __m256i red = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(hr, 1));
        const __m256i green = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(gb));
        const __m256i blue = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(gb, 1));
        const __m256i c = load8(colours + i);
        const __m256i r =
            shade_channel(ambient_r, _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(c, 16), byte), 4),
                          red, highlight);
        const __m256i g =
            shade_channel(ambient_g, _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(c, 8), byte), 4),
                          green, highlight);
        const __m256i b =
            shade_channel(ambient_b, _mm256_slli_epi32(_mm256_and_si256(c, byte), 4), blue, highlight);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + i),
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b));
    }
    return i;
}

} // namespace impasto_rows
