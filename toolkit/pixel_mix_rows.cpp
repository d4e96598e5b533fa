/*
 * Mixes rows of bytes from a source into a destination, with weights that come from a byte's place
 * in its pixel, from a table looked up by source alpha, or from that alpha itself. With SSSE3,
 * each public kernel handles 16 bytes at a time through one shared mixing step and hands the
 * remainder to its scalar twin. Without it, the same public names forward straight to the scalar
 * versions, so callers need not know which build they are in. Source and destination must not
 * overlap, as the restrict qualifiers promise.
 */
#include "toolkit/pixel_mix_rows.h"

#if defined(__SSSE3__)
#include <immintrin.h>
#endif

namespace {

#if defined(__SSSE3__)
// Eight 16-bit lanes: (d x (256 - w) + s x w) >> 8. Each product and the sum stay within
// 255 x 256, so the unsigned 16-bit arithmetic is exact.
inline __m128i mix_lanes(__m128i d, __m128i s, __m128i w)
{
    // Each lane's weight must be at most 256, or this subtraction wraps.
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), w);
    // The shift must be the logical one, since sums can pass 32767 and an arithmetic shift would
    // treat them as negative. With d = 100, s = 200 and w = 64, 19200 + 12800 = 32000, which gives
    // 125.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, inverse), _mm_mullo_epi16(s, w)), 8);
}

// Sixteen bytes mixed with the weights of their low and high halves.
inline __m128i mix_16(__m128i d, __m128i s, __m128i w_low, __m128i w_high)
{
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero widens each byte to a 16-bit lane, the first eight bytes here and the
    // last eight below.
    const __m128i low = mix_lanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), w_low);
    const __m128i high = mix_lanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), w_high);
    // Every lane is at most 255 by now, so the saturating pack changes no value, and packing low
    // before high restores the byte order.
    return _mm_packus_epi16(low, high);
}
#endif

} // namespace

void mix_byte_rows_scalar(uint8_t* __restrict d, const uint8_t* __restrict s, int32_t bytes,
                          const uint16_t (&weights)[4])
{
    // The weight is picked from the index within this call, so d and s must start at byte place 0
    // of a pixel.
    for (int32_t i = 0; i < bytes; ++i)
        d[i] = mix_byte(d[i], s[i], weights[i & 3]);
}

void mix_pixels_by_alpha_scalar(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count,
                                const uint16_t* weights)
{
    auto* db = reinterpret_cast<uint8_t*>(d);
    const auto* sb = reinterpret_cast<const uint8_t*>(s);
    for (int32_t i = 0; i < count; ++i) {
        // The index is the source's top byte, 0 to 255, which is why the table needs 256 entries.
        // That one weight then applies to all four bytes, the top one included.
        const uint32_t w = weights[s[i] >> 24];
        for (int k = 0; k < 4; ++k)
            db[4 * i + k] = mix_byte(db[4 * i + k], sb[4 * i + k], w);
    }
}

void mix_pixels_by_own_alpha_scalar(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count)
{
    auto* db = reinterpret_cast<uint8_t*>(d);
    const auto* sb = reinterpret_cast<const uint8_t*>(s);
    for (int32_t i = 0; i < count; ++i) {
        // The weight tops out at 255, not 256, so a source alpha of 255 falls slightly short of a
        // full copy: d = 0 and s = 200 give 51000 >> 8 = 199.
        const uint32_t w = s[i] >> 24;
        for (int k = 0; k < 4; ++k)
            db[4 * i + k] = mix_byte(db[4 * i + k], sb[4 * i + k], w);
    }
}

#if defined(__SSSE3__)
void mix_pixels_by_own_alpha(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count)
{
    // Each pixel's top byte (byte 3, 7, 11, 15) spread over its four 16-bit lanes.
    const __m128i spread_low = _mm_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    // An index of -1 makes the shuffle write a zero byte, so each lane holds the plain alpha
    // value, 0 to 255.
    const __m128i spread_high = _mm_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    int32_t i = 0;
    // The bound keeps every 16-byte load and store inside the row. Ten pixels take two rounds and
    // leave two for the scalar call, while fewer than four skip the loop altogether.
    for (; i + 4 <= count; i += 4) {
        // Unaligned loads and stores are used because a row may start at any pixel, not just on a
        // 16-byte boundary.
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i w_low = _mm_shuffle_epi8(sv, spread_low);
        const __m128i w_high = _mm_shuffle_epi8(sv, spread_high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), mix_16(dv, sv, w_low, w_high));
    }
    mix_pixels_by_own_alpha_scalar(d + i, s + i, count - i);
}

void mix_byte_rows(uint8_t* __restrict d, const uint8_t* __restrict s, int32_t bytes,
                   const uint16_t (&weights)[4])
{
    // Eight lanes hold two pixels, so the four weights appear twice, and the same vector serves
    // both halves of the 16 bytes.
    const __m128i w =
        _mm_setr_epi16(short(weights[0]), short(weights[1]), short(weights[2]), short(weights[3]),
                       short(weights[0]), short(weights[1]), short(weights[2]), short(weights[3]));
    int32_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), mix_16(dv, sv, w, w));
    }
    // 16 is a multiple of 4, so the tail starts at byte place 0 of a pixel.
    mix_byte_rows_scalar(d + i, s + i, bytes - i, weights);
}

void mix_pixels_by_alpha(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count,
                         const uint16_t* weights)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // The table is read one pixel at a time, because SSSE3 has no instruction that looks up
        // several memory entries at once.
        const uint16_t w0 = weights[s[i] >> 24], w1 = weights[s[i + 1] >> 24];
        const uint16_t w2 = weights[s[i + 2] >> 24], w3 = weights[s[i + 3] >> 24];
        // The arguments run from the lowest lane up, so w0 and w1 cover the first two pixels,
        // matching the low half that mix_16 unpacks; w2 and w3 cover the other two.
        const __m128i w_low = _mm_setr_epi16(short(w0), short(w0), short(w0), short(w0), short(w1), short(w1),
                                             short(w1), short(w1));
        const __m128i w_high = _mm_setr_epi16(short(w2), short(w2), short(w2), short(w2), short(w3),
                                              short(w3), short(w3), short(w3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), mix_16(dv, sv, w_low, w_high));
    }
    mix_pixels_by_alpha_scalar(d + i, s + i, count - i, weights);
}
#else
// In builds without SSSE3 the scalar kernel does the whole row, not just its tail.
void mix_pixels_by_own_alpha(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count)
{
    mix_pixels_by_own_alpha_scalar(d, s, count);
}

void mix_byte_rows(uint8_t* __restrict d, const uint8_t* __restrict s, int32_t bytes,
                   const uint16_t (&weights)[4])
{
    mix_byte_rows_scalar(d, s, bytes, weights);
}

void mix_pixels_by_alpha(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count,
                         const uint16_t* weights)
{
    mix_pixels_by_alpha_scalar(d, s, count, weights);
}
#endif
