// raster/blur_coverage_avx2.cpp: the blur's transparency-aware mean over a
// block of rows of centres, and the finish of its sums, in AVX2.
//
// A word's weight in this mean depends on its coverage, so words cannot be
// added before they are weighed, as the linear means do: every tap weighs
// its word. What a tap needs of a word is spread once per block into planes
// (the coverage factor m and the three channels, side by side in each row),
// so that a tap is four loads from one address, four multiplies and four
// adds; the multiplies bound its speed. A fully covered word weighs w x 64
// and any other (w x c x 257) >> 10: one formula, (w x m) >> 10, with
// m = 65536 for full coverage and c x 257 otherwise. Every partly covered
// word weighs less than w x 64, so a window is partial exactly when its total
// falls short of 64 times the weight sum. The sums are the portable code's in
// another order and none wraps (blur_coverage_full_total bounds the weights),
// so the values are the portable code's bit for bit.
//
// Three layouts that cut the multiplies measured slower at radius 5: words
// weighed once per distinct weight (13 weights for 69 taps) write and read
// planes that outgrow the first-level cache, word weights kept per weight
// cost more stores than the multiplies they save, and two packed planes a
// tap trade two loads for four shifts and masks on the same busy units.
#include <algorithm>
#include <cstddef>

#include <immintrin.h>

#include "platform/okt_memory.h"
#include "raster/blur_kernels_internal.h"

#define BLUR_COVERAGE_AVX2 [[gnu::target("avx2")]]

namespace {

constexpr int32_t kCoverageTileColumns = 64; // centres a tile of the block is wide
constexpr int32_t kCoveragePitch = 128;      // words of a plane's row: the tile and its window's margin
// A row of spread words holds the four planes' rows one after the other, and
// one cache line more, so that window rows do not share cache sets.
constexpr int32_t kCoverageRowWords = 4 * kCoveragePitch + 16;
constexpr int32_t kCoverageTapCapacity = 4096; // taps with a weight
// Sets of eight centres whose sums are formed together: enough to keep the
// multipliers busy, few enough for the sixteen registers.
constexpr int kCoverageStep = 2;
// The spread words are allocated once per call; past this size the row
// kernel does the block instead.
constexpr int64_t kCoverageLargestSpread = 8 << 20;
constexpr uint32_t kFullCoverageFactor = 65536;

// The window's taps with a weight, their offsets in the spread rows sorted
// by weight, and the runs of taps of one weight (weighed by one broadcast).
struct CoverageTaps {
    int32_t offset[kCoverageTapCapacity];
    int32_t run_weight[kCoverageTapCapacity];
    int32_t run_end[kCoverageTapCapacity]; // one past the run's last tap
    int32_t runs = 0;
};

// A tile's words spread for the taps, row by row (kCoverageRowWords apart):
// the coverage factor m, then the red, green and blue channels, each
// kCoveragePitch words.
enum CoveragePlane : int32_t {
    kFactorPlane = 0,
    kRedPlane = kCoveragePitch,
    kGreenPlane = 2 * kCoveragePitch,
    kBluePlane = 3 * kCoveragePitch,
};

// False when the window has more taps with a weight than the list holds.
bool coverage_list_taps(const int32_t* weights, int32_t rows, int32_t columns, CoverageTaps& taps)
{
    struct Tap {
        int32_t weight, offset;
    };
    Tap list[kCoverageTapCapacity];
    int32_t n = 0;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t w = weights[i * columns + j];
            if (w == 0)
                continue;
            if (n == kCoverageTapCapacity)
                return false;
            list[n++] = {w, i * kCoverageRowWords + j};
        }
    }
    std::sort(list, list + n, [](const Tap& a, const Tap& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.offset < b.offset;
    });
    taps.runs = 0;
    for (int32_t t = 0; t < n; ++t) {
        taps.offset[t] = list[t].offset;
        if (taps.runs == 0 || taps.run_weight[taps.runs - 1] != list[t].weight)
            taps.run_weight[taps.runs++] = list[t].weight;
        taps.run_end[taps.runs - 1] = t + 1;
    }
    return true;
}

// The coverage factor m of a word: 65536 for full coverage, else c x 257.
uint32_t coverage_factor(uint32_t word, bool top_is_coverage)
{
    const uint32_t c = top_is_coverage ? word >> 24 : 255 - (word >> 24);
    return c == 255 ? kFullCoverageFactor : c * 257;
}

BLUR_COVERAGE_AVX2 inline __m256i coverage_load(const uint32_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

BLUR_COVERAGE_AVX2 inline void coverage_store(uint32_t* at, __m256i value)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// Spreads `src_rows` rows of `src_cols` band words into rows of planes.
BLUR_COVERAGE_AVX2 void coverage_spread(const uint32_t* band, int32_t stride, int32_t src_rows,
                                        int32_t src_cols, bool top_is_coverage, uint32_t* spread)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    // 255 - v is v ^ 255 for a byte.
    const __m256i flip = top_is_coverage ? _mm256_setzero_si256() : byte;
    const __m256i full = _mm256_set1_epi32(int32_t(kFullCoverageFactor));
    for (int32_t r = 0; r < src_rows; ++r) {
        const uint32_t* from = band + ptrdiff_t(r) * stride;
        uint32_t* to = spread + ptrdiff_t(r) * kCoverageRowWords;
        int32_t x = 0;
        for (; x + 8 <= src_cols; x += 8) {
            const __m256i p = coverage_load(from + x);
            const __m256i c = _mm256_xor_si256(_mm256_srli_epi32(p, 24), flip);
            const __m256i partial = _mm256_add_epi32(_mm256_slli_epi32(c, 8), c);
            coverage_store(to + kFactorPlane + x,
                           _mm256_blendv_epi8(partial, full, _mm256_cmpeq_epi32(c, byte)));
            coverage_store(to + kRedPlane + x, _mm256_and_si256(_mm256_srli_epi32(p, 16), byte));
            coverage_store(to + kGreenPlane + x, _mm256_and_si256(_mm256_srli_epi32(p, 8), byte));
            coverage_store(to + kBluePlane + x, _mm256_and_si256(p, byte));
        }
        for (; x < src_cols; ++x) {
            to[kFactorPlane + x] = coverage_factor(from[x], top_is_coverage);
            to[kRedPlane + x] = (from[x] >> 16) & 0xFF;
            to[kGreenPlane + x] = (from[x] >> 8) & 0xFF;
            to[kBluePlane + x] = from[x] & 0xFF;
        }
    }
}

// The sums of eight centres: the weight total and the weighted channels.
struct CoverageSums {
    __m256i total, red, green, blue;
};

// One tap's words (at `at` in the spread rows) weighed into the sums.
BLUR_COVERAGE_AVX2 inline void coverage_add(const uint32_t* at, __m256i weight, CoverageSums& s)
{
    const __m256i wt = _mm256_srli_epi32(_mm256_mullo_epi32(coverage_load(at + kFactorPlane), weight), 10);
    s.total = _mm256_add_epi32(s.total, wt);
    s.red = _mm256_add_epi32(s.red, _mm256_mullo_epi32(wt, coverage_load(at + kRedPlane)));
    s.green = _mm256_add_epi32(s.green, _mm256_mullo_epi32(wt, coverage_load(at + kGreenPlane)));
    s.blue = _mm256_add_epi32(s.blue, _mm256_mullo_epi32(wt, coverage_load(at + kBluePlane)));
}

// ((sum x k + 0x8000) >> 16) of eight sums and quotients (both below 2^31,
// the result too), in 64-bit products.
BLUR_COVERAGE_AVX2 inline __m256i coverage_scaled(__m256i sum, __m256i k)
{
    const __m256i half = _mm256_set1_epi64x(0x8000);
    const __m256i even = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epu32(sum, k), half), 16);
    const __m256i odd = _mm256_srli_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sum, 32), _mm256_srli_epi64(k, 32)), half), 16);
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// A 16.16 sum rounded to a byte, at most 255.
BLUR_COVERAGE_AVX2 inline __m256i coverage_byte(__m256i sum)
{
    return _mm256_min_epu32(_mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(0x8000)), 16),
                            _mm256_set1_epi32(255));
}

// min(2^38 / total, 2^31 - 1), truncated: the 16.16 quotient 64 / total
// saturated. The double quotient is never rounded across an integer (its
// distance to one, at least 1/total, exceeds half its last place), so its
// floor is the integer quotient.
BLUR_COVERAGE_AVX2 inline __m128i coverage_quotient4(__m128i total)
{
    const __m256d q =
        _mm256_floor_pd(_mm256_div_pd(_mm256_set1_pd(274877906944.0), _mm256_cvtepi32_pd(total)));
    return _mm256_cvttpd_epi32(_mm256_min_pd(q, _mm256_set1_pd(2147483647.0)));
}

// A channel value: the sum over the total (by the quotient k) where the
// window is partial, the sum itself where it is whole, rounded.
BLUR_COVERAGE_AVX2 inline __m256i coverage_channel(__m256i sum, __m256i k, __m256i whole)
{
    return coverage_byte(_mm256_srli_epi32(_mm256_blendv_epi8(coverage_scaled(sum, k), sum, whole), 6));
}

// The values of eight centres from their sums.
BLUR_COVERAGE_AVX2 inline __m256i coverage_value(const CoverageSums& s, uint32_t full_total,
                                                 bool top_is_coverage)
{
    const __m256i t = s.total;
    const __m256i whole = _mm256_cmpeq_epi32(t, _mm256_set1_epi32(int32_t(full_total)));
    const __m256i k = _mm256_set_m128i(coverage_quotient4(_mm256_extracti128_si256(t, 1)),
                                       coverage_quotient4(_mm256_castsi256_si128(t)));
    const __m256i coverage =
        coverage_byte(_mm256_srli_epi32(_mm256_mullo_epi32(t, _mm256_set1_epi32(255)), 6));
    const __m256i top = top_is_coverage ? coverage : _mm256_xor_si256(coverage, _mm256_set1_epi32(0xFF));
    __m256i value = _mm256_slli_epi32(top, 24);
    value = _mm256_or_si256(value, _mm256_slli_epi32(coverage_channel(s.red, k, whole), 16));
    value = _mm256_or_si256(value, _mm256_slli_epi32(coverage_channel(s.green, k, whole), 8));
    value = _mm256_or_si256(value, coverage_channel(s.blue, k, whole));
    // No weight at all: colour 0 with no coverage.
    const __m256i empty = _mm256_set1_epi32(top_is_coverage ? 0 : int32_t(0xFF000000u));
    return _mm256_blendv_epi8(value, empty, _mm256_cmpeq_epi32(t, _mm256_setzero_si256()));
}

// The values of B x 8 centres from x on, B sets of sums in flight.
template <int B>
BLUR_COVERAGE_AVX2 inline void coverage_step(const uint32_t* row, int32_t x, const CoverageTaps& taps,
                                             uint32_t full_total, bool top_is_coverage, uint32_t* out)
{
    CoverageSums sums[B];
#pragma GCC unroll 4
    for (CoverageSums& s : sums)
        s = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    for (int32_t r = 0, t = 0; r < taps.runs; ++r) {
        const __m256i weight = _mm256_set1_epi32(taps.run_weight[r]);
        for (; t < taps.run_end[r]; ++t) {
            const uint32_t* at = row + taps.offset[t] + x;
#pragma GCC unroll 4
            for (int b = 0; b < B; ++b)
                coverage_add(at + 8 * b, weight, sums[b]);
        }
    }
#pragma GCC unroll 4
    for (int b = 0; b < B; ++b)
        coverage_store(out + x + 8 * b, coverage_value(sums[b], full_total, top_is_coverage));
}

// `n` values (a multiple of 8) of one row of centres whose first window row
// is `row` of the spread rows; kCoverageStep x 8 centres a step where they fit.
BLUR_COVERAGE_AVX2 void coverage_row(const uint32_t* row, int32_t n, const CoverageTaps& taps,
                                     uint32_t full_total, bool top_is_coverage, uint32_t* out)
{
    int32_t x = 0;
    for (; x + 8 * kCoverageStep <= n; x += 8 * kCoverageStep)
        coverage_step<kCoverageStep>(row, x, taps, full_total, top_is_coverage, out);
    for (; x < n; x += 8)
        coverage_step<1>(row, x, taps, full_total, top_is_coverage, out);
}

} // namespace

BLUR_COVERAGE_AVX2 int32_t blur_coverage_finish_avx2(const uint32_t* red, const uint32_t* green,
                                                     const uint32_t* blue, const uint32_t* total,
                                                     int32_t count, uint32_t full_total, bool top_is_coverage,
                                                     uint32_t* out)
{
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const CoverageSums s{coverage_load(total + x), coverage_load(red + x), coverage_load(green + x),
                             coverage_load(blue + x)};
        coverage_store(out + x, coverage_value(s, full_total, top_is_coverage));
    }
    return x;
}

BLUR_COVERAGE_AVX2 int32_t blur_coverage_rows_avx2(const uint32_t* band, int32_t stride, int32_t count,
                                                   int32_t centre_rows, const int32_t* weights, int32_t rows,
                                                   int32_t columns, uint32_t full_total, bool top_is_coverage,
                                                   uint32_t* out, int32_t out_stride)
{
    const int32_t done = count / 8 * 8;
    const int32_t src_rows = centre_rows + rows - 1;
    const int64_t spread_bytes = int64_t(src_rows) * kCoverageRowWords * int64_t(sizeof(uint32_t));
    if (done == 0 || columns - 1 > kCoveragePitch - kCoverageTileColumns ||
        spread_bytes > kCoverageLargestSpread)
        return 0;
    auto* taps = reinterpret_cast<CoverageTaps*>(OktNewPtr(int32_t(sizeof(CoverageTaps))));
    auto* spread = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(spread_bytes)));
    const bool ready =
        taps != nullptr && spread != nullptr && coverage_list_taps(weights, rows, columns, *taps);
    if (ready) {
        for (int32_t x0 = 0; x0 < done; x0 += kCoverageTileColumns) {
            const int32_t n = std::min(kCoverageTileColumns, done - x0);
            coverage_spread(band + x0, stride, src_rows, n + columns - 1, top_is_coverage, spread);
            for (int32_t y = 0; y < centre_rows; ++y)
                coverage_row(spread + ptrdiff_t(y) * kCoverageRowWords, n, *taps, full_total, top_is_coverage,
                             out + ptrdiff_t(y) * out_stride + x0);
        }
    }
    OktDisposePtr(spread);
    OktDisposePtr(taps);
    return ready ? done : 0;
}
