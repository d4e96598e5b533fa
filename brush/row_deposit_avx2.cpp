// brush/row_deposit_avx2.cpp: AVX2 kernels of the opacity and grain-opacity
// row deposit routines, eight pixels a step (the row's last pixels in the
// block that ends with it), giving exactly the portable routines' results.
//
// The weights are the shared laws (row_deposit_laws_internal.h) written again
// over eight 32-bit lanes, the portable laws being the reference. Pixels are worked as 16-bit
// lanes (blue, green, red, top): the rounded move (W (p - c) + 0x4000) >> 15
// is exactly pmulhrsw of the signed difference and the 15-bit weight; the
// dithered move (n + W (p - c)) >> 15 is pmaddwd of (difference, 1) pairs with
// (weight, noise) pairs, then an arithmetic shift. The colour's top byte is
// the destination's, so the top lane never moves.
//
// The dithered kernel hands out the noise as the portable loop does: one value
// per pixel whose coverage is not 0, in order, read from the window the noise
// ring keeps readable ahead of its cursor.
#include "brush/row_deposit_internal.h"

#include <immintrin.h>

#include <array>
#include <cstring>
#include <type_traits>

#include "raster/dither_tables.h"

#define ROW_DEPOSIT_AVX2 __attribute__((target("avx2")))

namespace row_deposit {
namespace {

using namespace deposit_laws;

constexpr int32_t kBlock = 8;
constexpr uint32_t kTop = 0xFF000000;

// For each pattern of painted pixels (bit j: pixel j), pixel j's place among
// them: the number of painted pixels before it.
constexpr std::array<uint64_t, 256> make_noise_places()
{
    std::array<uint64_t, 256> table{};
    for (uint32_t bits = 0; bits < 256; ++bits) {
        uint64_t places = 0;
        uint32_t before = 0;
        for (uint32_t j = 0; j < 8; ++j) {
            places |= uint64_t(before) << (8 * j);
            before += (bits >> j) & 1;
        }
        table[bits] = places;
    }
    return table;
}
constexpr std::array<uint64_t, 256> kNoisePlaces = make_noise_places();

struct Lanes16 {
    __m256i lo, hi; // pixels 0, 1, 4, 5 and 2, 3, 6, 7, as blue, green, red, top
};

ROW_DEPOSIT_AVX2 inline Lanes16 widen(__m256i pixels)
{
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi8(pixels, zero), _mm256_unpackhi_epi8(pixels, zero)};
}

// Eight 32-bit weights (each below 0x8000) spread over the colour lanes of
// their pixels, 0 in the top lanes, in the order of widen().
ROW_DEPOSIT_AVX2 inline Lanes16 spread(__m256i w)
{
    const __m256i lo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -1, -1, 4, 5, 4, 5, 4, 5, -1, -1, 0, 1, 0, 1, 0, 1,
                                        -1, -1, 4, 5, 4, 5, 4, 5, -1, -1);
    const __m256i hi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1, 8, 9, 8, 9,
                                        8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1);
    return {_mm256_shuffle_epi8(w, lo), _mm256_shuffle_epi8(w, hi)};
}

// dest + ((W (colour - dest) + 0x4000) >> 15) per lane.
ROW_DEPOSIT_AVX2 inline __m256i move_rounded(__m256i dest, __m256i colour, __m256i weights)
{
    const Lanes16 d = widen(dest);
    const Lanes16 c = widen(colour);
    const Lanes16 w = spread(weights);
    const __m256i lo = _mm256_add_epi16(d.lo, _mm256_mulhrs_epi16(_mm256_sub_epi16(c.lo, d.lo), w.lo));
    const __m256i hi = _mm256_add_epi16(d.hi, _mm256_mulhrs_epi16(_mm256_sub_epi16(c.hi, d.hi), w.hi));
    return _mm256_packus_epi16(lo, hi);
}

// (difference, 1) pairs of one pixel pair's lanes times its (weight, noise)
// pairs, shifted: the increments of two pixels as 32-bit lanes.
ROW_DEPOSIT_AVX2 inline __m256i dithered_step(__m256i diff_pairs, __m256i weight_noise, int32_t a, int32_t b)
{
    const __m256i pick = _mm256_setr_epi32(a, a, a, a, b, b, b, b);
    return _mm256_srai_epi32(_mm256_madd_epi16(diff_pairs, _mm256_permutevar8x32_epi32(weight_noise, pick)),
                             15);
}

// dest + ((n + W (colour - dest)) >> 15) per lane; `weight_noise` holds W | n << 16 per pixel.
ROW_DEPOSIT_AVX2 inline __m256i move_dithered(__m256i dest, __m256i colour, __m256i weight_noise)
{
    const Lanes16 d = widen(dest);
    const Lanes16 c = widen(colour);
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i diff_lo = _mm256_sub_epi16(c.lo, d.lo);
    const __m256i diff_hi = _mm256_sub_epi16(c.hi, d.hi);
    const __m256i lo =
        _mm256_packs_epi32(dithered_step(_mm256_unpacklo_epi16(diff_lo, one), weight_noise, 0, 4),
                           dithered_step(_mm256_unpackhi_epi16(diff_lo, one), weight_noise, 1, 5));
    const __m256i hi =
        _mm256_packs_epi32(dithered_step(_mm256_unpacklo_epi16(diff_hi, one), weight_noise, 2, 6),
                           dithered_step(_mm256_unpackhi_epi16(diff_hi, one), weight_noise, 3, 7));
    return _mm256_packus_epi16(_mm256_add_epi16(d.lo, lo), _mm256_add_epi16(d.hi, hi));
}

// The next painted pixels' noise, one value per pixel in its 32-bit lane
// (pixels left alone get some value, unused), and the cursor moved past them.
ROW_DEPOSIT_AVX2 inline __m256i take_noise(uint32_t painted)
{
    DitherRing<int32_t>& ring = g_dither_table;
    const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ring.cursor));
    const __m256i places = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(kNoisePlaces[painted])));
    ring.cursor += __builtin_popcount(painted);
    if (ring.cursor >= ring.end)
        ring.cursor -= kDitherEntries;
    return _mm256_permutevar8x32_epi32(window, places);
}

// Eight bytes as 32-bit lanes.
ROW_DEPOSIT_AVX2 inline __m256i lanes_of_bytes(const uint8_t* bytes)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
}

ROW_DEPOSIT_AVX2 inline __m256i load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

ROW_DEPOSIT_AVX2 inline void store8(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

ROW_DEPOSIT_AVX2 inline __m256i times(__m256i a, __m256i b)
{
    return _mm256_mullo_epi32(a, b); // the low 32 bits: exact for the laws' unsigned products
}

// The shared laws on eight pixels at once, one weight per 32-bit lane (the
// portable laws are the reference; the tests hold the two equal).
template <class Law> struct VectorLaw;

template <> struct VectorLaw<OpacityLaw> {
    __m256i opacity16447, opacity516;
    ROW_DEPOSIT_AVX2 explicit VectorLaw(const Forms& f)
        : opacity16447(_mm256_set1_epi32(int32_t(f.opacity16447))),
          opacity516(_mm256_set1_epi32(int32_t(f.opacity516)))
    {
    }
    // (opacity16447 c + 64) >> 7
    ROW_DEPOSIT_AVX2 __m256i plain(__m256i c, __m256i) const
    {
        return _mm256_srli_epi32(_mm256_add_epi32(times(opacity16447, c), _mm256_set1_epi32(64)), 7);
    }
    // (opacity516 m c + 512) >> 10
    ROW_DEPOSIT_AVX2 __m256i masked(__m256i c, __m256i, __m256i m) const
    {
        return _mm256_srli_epi32(_mm256_add_epi32(times(times(opacity516, m), c), _mm256_set1_epi32(512)),
                                 10);
    }
};

template <> struct VectorLaw<GrainOpacityLaw> {
    __m256i amount, opacity516, opacity257;
    ROW_DEPOSIT_AVX2 explicit VectorLaw(const Forms& f)
        : amount(_mm256_set1_epi32(int32_t(f.grain_amount))),
          opacity516(_mm256_set1_epi32(int32_t(f.opacity516))),
          opacity257(_mm256_set1_epi32(int32_t(f.opacity257)))
    {
    }
    // 255 - (((255 - g) amount) >> 16)
    ROW_DEPOSIT_AVX2 __m256i factor(__m256i g) const
    {
        const __m256i full = _mm256_set1_epi32(255);
        return _mm256_sub_epi32(full, _mm256_srli_epi32(times(_mm256_sub_epi32(full, g), amount), 16));
    }
    // (c G opacity516 + 512) >> 10
    ROW_DEPOSIT_AVX2 __m256i plain(__m256i c, __m256i g) const
    {
        return _mm256_srli_epi32(
            _mm256_add_epi32(times(times(c, factor(g)), opacity516), _mm256_set1_epi32(512)), 10);
    }
    // (G m c opacity257) >> 17, unsigned
    ROW_DEPOSIT_AVX2 __m256i masked(__m256i c, __m256i g, __m256i m) const
    {
        return _mm256_srli_epi32(times(times(times(factor(g), m), c), opacity257), 17);
    }
};

// The eight pixels from i on, the first `laid` of them left alone (their
// coverage taken as 0, so that they come out as they went in and take no
// noise), into `out`; false when none is covered (nothing to write).
template <class Law, bool Masked, bool MaskRow, bool Source, bool Dithered>
ROW_DEPOSIT_AVX2 inline bool block_result(const VectorJob& job, const VectorLaw<Law>& law, int32_t i,
                                          int32_t laid, __m256i* out)
{
    const Span& s = job.span;
    constexpr bool kGrain = std::is_same_v<Law, GrainOpacityLaw>;
    uint64_t coverage8;
    std::memcpy(&coverage8, s.coverage + i, sizeof coverage8);
    coverage8 &= ~uint64_t(0) << (8 * laid);
    if (coverage8 == 0)
        return false;
    const __m256i top = _mm256_set1_epi32(int32_t(kTop));
    const __m256i dest = load8(s.dst + i);
    const __m256i c = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(coverage8)));
    const __m256i g = kGrain ? lanes_of_bytes(s.grain + i) : _mm256_setzero_si256();
    __m256i weights;
    if constexpr (Masked) {
        const __m256i words = MaskRow ? load8(s.mask + i) : dest;
        weights = law.masked(
            c, g, _mm256_xor_si256(_mm256_srli_epi32(words, 24), _mm256_set1_epi32(int32_t(job.invert))));
    } else {
        weights = law.plain(c, g);
    }
    const __m256i from = Source ? load8(s.source + i) : _mm256_set1_epi32(int32_t(job.forms.colour & ~kTop));
    const __m256i colour = _mm256_or_si256(_mm256_and_si256(dest, top), _mm256_andnot_si256(top, from));
    if constexpr (Dithered) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i empty = _mm256_cmpeq_epi8(_mm256_set1_epi64x(int64_t(coverage8)), zero);
        const uint32_t painted = ~uint32_t(_mm256_movemask_epi8(empty)) & 0xFF;
        const __m256i noise = take_noise(painted);
        *out = move_dithered(dest, colour, _mm256_or_si256(weights, _mm256_slli_epi32(noise, 16)));
    } else {
        *out = move_rounded(dest, colour, weights);
    }
    return true;
}

template <class Law, bool Masked, bool MaskRow, bool Source, bool Dithered>
ROW_DEPOSIT_AVX2 int32_t deposit_blocks(const VectorJob& job)
{
    const int32_t count = job.span.count;
    if (count < kBlock)
        return 0;
    uint32_t* dst = job.span.dst;
    const int32_t blocks = count & ~(kBlock - 1);
    const VectorLaw<Law> law(job.forms);
    __m256i result;
    for (int32_t i = 0; i < blocks - kBlock; i += kBlock)
        if (block_result<Law, Masked, MaskRow, Source, Dithered>(job, law, i, 0, &result))
            store8(dst + i, result);
    // The last whole block, then the block that ends with the row, its pixels
    // already in the last whole block left alone: both computed (and the noise
    // taken in pixel order) before either is written, since reading pixels
    // just written waits for the write; the last whole block is written last.
    const int32_t last = blocks - kBlock, end = count - kBlock;
    __m256i tail;
    const bool last_painted =
        block_result<Law, Masked, MaskRow, Source, Dithered>(job, law, last, 0, &result);
    if (end > last &&
        block_result<Law, Masked, MaskRow, Source, Dithered>(job, law, end, last + kBlock - end, &tail))
        store8(dst + end, tail);
    if (last_painted)
        store8(dst + last, result);
    return count;
}

// The kernel for the row's mask choice.
template <class Law, bool Source, bool Dithered> int32_t deposit_kernel(const VectorJob& job)
{
    if (!job.masked)
        return deposit_blocks<Law, false, false, Source, Dithered>(job);
    if (job.mask_from_row)
        return deposit_blocks<Law, true, true, Source, Dithered>(job);
    return deposit_blocks<Law, true, false, Source, Dithered>(job);
}

} // namespace

int32_t opacity_avx2(const VectorJob& job)
{
    return deposit_kernel<OpacityLaw, false, true>(job);
}

int32_t opacity_source_avx2(const VectorJob& job)
{
    return deposit_kernel<OpacityLaw, true, false>(job);
}

int32_t grain_opacity_avx2(const VectorJob& job)
{
    return deposit_kernel<GrainOpacityLaw, false, false>(job);
}

int32_t grain_opacity_source_avx2(const VectorJob& job)
{
    return deposit_kernel<GrainOpacityLaw, true, false>(job);
}

} // namespace row_deposit
