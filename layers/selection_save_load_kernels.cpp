// layers/selection_save_load_kernels.cpp: the load and save rows of the four
// combine ops, eight pixels at a time in 16-bit lanes (SSE2, which every
// processor the program runs on has), the scalar form finishing each row.
//
// A load row's result is f(t, L) and a save row's f(L, t) for the same f of
// each op, so one rule struct serves both directions.
#include "layers/selection_save_load.h"

#include <emmintrin.h>

#include <iterator>

namespace {

// Each rule: f(s, q) with s the value being changed and q the other side's,
// both 0..255 as stored (255: nothing selected).
struct Replace {
    static uint32_t scalar(uint32_t, uint32_t q) { return q; }
    static __m128i lanes(__m128i, __m128i q) { return q; }
};
struct Add {
    static uint32_t scalar(uint32_t s, uint32_t q) { return s + q > 255 ? s + q - 255 : 0; }
    static __m128i lanes(__m128i s, __m128i q)
    {
        return _mm_subs_epu16(_mm_add_epi16(s, q), _mm_set1_epi16(255));
    }
};
struct Subtract {
    static uint32_t scalar(uint32_t s, uint32_t q) { return s + 255 - q < 255 ? s + 255 - q : 255; }
    static __m128i lanes(__m128i s, __m128i q)
    {
        const __m128i byte = _mm_set1_epi16(255);
        return _mm_min_epi16(_mm_sub_epi16(_mm_add_epi16(s, byte), q), byte);
    }
};
struct Intersect {
    static uint32_t scalar(uint32_t s, uint32_t q) { return 255 - ((255 - q) * (255 - s) + 127) / 255; }
    // The product and its rounding fit 16 bits (at most 65152), where
    // (a + 1 + (a >> 8)) >> 8 is exactly a / 255.
    static __m128i lanes(__m128i s, __m128i q)
    {
        const __m128i byte = _mm_set1_epi16(255);
        const __m128i a = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(byte, q), _mm_sub_epi16(byte, s)),
                                        _mm_set1_epi16(127));
        const __m128i quotient =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, _mm_set1_epi16(1)), _mm_srli_epi16(a, 8)), 8);
        return _mm_sub_epi16(byte, quotient);
    }
};

// The top bytes of eight pixels as 16-bit lanes.
inline __m128i top_bytes(__m128i low, __m128i high)
{
    return _mm_packs_epi32(_mm_srli_epi32(low, 24), _mm_srli_epi32(high, 24));
}

// Eight mask bytes as 16-bit lanes, turned into logical values by `flip`
// (0xFF for a mask that stores how much is selected, else 0).
inline __m128i logical_values(const uint8_t* mask, __m128i flip)
{
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask));
    return _mm_xor_si128(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), flip);
}

template <class Rule>
void load_row(uint32_t* __restrict plane, const uint8_t* __restrict mask, int32_t count, uint8_t view_masked)
{
    const uint32_t flip = view_masked != 0 ? 0 : 0xFF;
    const __m128i flip_lanes = _mm_set1_epi16(static_cast<int16_t>(flip));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        auto* pixels = reinterpret_cast<__m128i*>(plane + x);
        const __m128i low = _mm_loadu_si128(pixels);
        const __m128i high = _mm_loadu_si128(pixels + 1);
        const __m128i result = Rule::lanes(top_bytes(low, high), logical_values(mask + x, flip_lanes));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(pixels, _mm_or_si128(_mm_and_si128(low, colour),
                                              _mm_slli_epi32(_mm_unpacklo_epi16(result, zero), 24)));
        _mm_storeu_si128(pixels + 1, _mm_or_si128(_mm_and_si128(high, colour),
                                                  _mm_slli_epi32(_mm_unpackhi_epi16(result, zero), 24)));
    }
    for (; x < count; ++x) {
        const uint32_t t = Rule::scalar(plane[x] >> 24, mask[x] ^ flip);
        plane[x] = (plane[x] & 0x00FFFFFF) | (t << 24);
    }
}

template <class Rule>
void save_row(uint8_t* __restrict mask, const uint32_t* __restrict plane, int32_t count, uint8_t view_masked)
{
    const uint32_t flip = view_masked != 0 ? 0 : 0xFF;
    const __m128i flip_lanes = _mm_set1_epi16(static_cast<int16_t>(flip));
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const auto* pixels = reinterpret_cast<const __m128i*>(plane + x);
        const __m128i t = top_bytes(_mm_loadu_si128(pixels), _mm_loadu_si128(pixels + 1));
        const __m128i stored =
            _mm_xor_si128(Rule::lanes(logical_values(mask + x, flip_lanes), t), flip_lanes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(mask + x), _mm_packus_epi16(stored, stored));
    }
    for (; x < count; ++x)
        mask[x] = static_cast<uint8_t>(Rule::scalar(mask[x] ^ flip, plane[x] >> 24) ^ flip);
}

using LoadRowFn = void (*)(uint32_t*, const uint8_t*, int32_t, uint8_t);
using SaveRowFn = void (*)(uint8_t*, const uint32_t*, int32_t, uint8_t);
constexpr LoadRowFn kLoadRows[] = {&load_row<Replace>, &load_row<Add>, &load_row<Subtract>,
                                   &load_row<Intersect>};
constexpr SaveRowFn kSaveRows[] = {&save_row<Replace>, &save_row<Add>, &save_row<Subtract>,
                                   &save_row<Intersect>};
static_assert(std::size(kLoadRows) == kSelectionCombineOpCount);
static_assert(std::size(kSaveRows) == kSelectionCombineOpCount);

} // namespace

void combine_load_row(uint32_t* plane, const uint8_t* mask, int32_t count, uint8_t view_masked,
                      SelectionCombineOp op)
{
    const auto index = static_cast<uint16_t>(op);
    if (index < kSelectionCombineOpCount && count > 0)
        kLoadRows[index](plane, mask, count, view_masked);
}

void combine_save_row(uint8_t* mask, const uint32_t* plane, int32_t count, uint8_t view_masked,
                      SelectionCombineOp op)
{
    const auto index = static_cast<uint16_t>(op);
    if (index < kSelectionCombineOpCount && count > 0)
        kSaveRows[index](mask, plane, count, view_masked);
}
