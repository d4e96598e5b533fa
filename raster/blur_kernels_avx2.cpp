// raster/blur_kernels_avx2.cpp: the blur's plain colour, mask-lane and
// top-byte means, sixteen centres a step, and its transparency-aware sums,
// eight a step.
//
// Each channel of the band is first spread into rows of 16-bit values (a
// chunk of centres at a time, on the stack). A window row whose weights equal
// those of its mirror row is added to it there, so the radial kernel's rows
// are weighed once for two. The taps of equal weight (the mirror columns and
// the mirror diagonal of a radial kernel) are then added as 16-bit values
// and weighed once, two groups of taps by one multiply-add of 16-bit pairs
// into 32-bit sums. Sums of equal weights reorder the portable code's sum;
// every weight fits 16 signed bits and every group sum 15, so each product
// is exact, and the 32-bit sums wrap exactly as the portable code's unsigned
// ones do: the results are the portable code's bit for bit.
//
// The transparency-aware weight of a word depends on its coverage, so those
// sums are formed tap by tap, in 32-bit lanes that wrap as the portable
// code's unsigned sums do.
#include "raster/blur_kernels_internal.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

#define BLUR_AVX2 [[gnu::target("avx2")]]

namespace {

constexpr int32_t kBlurStep = 16;               // centres a step
constexpr int32_t kBlurPlaneCapacity = 1 << 15; // 16-bit values of the spread rows
constexpr int32_t kBlurTapCapacity = 4096;      // taps with a weight, after folding
constexpr int32_t kBlurGroupTaps = 64;          // taps a group adds: 64 x 510 fits 15 bits
constexpr int32_t kBlurRowCapacity = 1024;      // window rows after folding

// One tap of the folded window: its offset in a channel's spread rows.
struct BlurTap {
    int32_t weight;
    int32_t offset;
};

// Taps of one weight, added before they are weighed.
struct BlurTapGroup {
    int32_t first, count; // in the sorted taps
    int32_t weight;
};

// The folded window's taps sorted by weight and cut into groups of equal
// weight (at most kBlurGroupTaps each).
struct BlurPlan {
    int32_t offsets[kBlurTapCapacity];
    BlurTapGroup groups[kBlurTapCapacity];
    int32_t group_count = 0;
};

// A window row to spread, with its mirror row added when their weights agree.
struct BlurFoldedRow {
    int32_t row;
    int32_t mirror; // -1: none
};

bool blur_weights_fit_16_bits(const int32_t* weights, int32_t n)
{
    return std::all_of(weights, weights + n, [](int32_t w) { return w >= -32768 && w <= 32767; });
}

// Pairs rows i and rows - 1 - i when their weights are the same.
int32_t blur_fold_rows(const int32_t* weights, int32_t rows, int32_t columns, BlurFoldedRow* folded)
{
    const auto same_as_mirror = [&](int32_t i) {
        return std::memcmp(weights + i * columns, weights + (rows - 1 - i) * columns,
                           sizeof(int32_t) * size_t(columns)) == 0;
    };
    int32_t n = 0;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t mirror = rows - 1 - i;
        if (i < mirror)
            folded[n++] = {i, same_as_mirror(i) ? mirror : -1};
        else if (i == mirror || !same_as_mirror(mirror))
            folded[n++] = {i, -1};
    }
    return n;
}

// Byte-picking masks of one byte channel: from the first eight of sixteen
// words into the low half of each 128-bit lane as 16-bit values, from the
// next eight into the high half.
struct BlurPick {
    __m256i first, second;
};

BLUR_AVX2 inline BlurPick blur_pick(int byte)
{
    alignas(32) int8_t first[32], second[32];
    for (int i = 0; i < 32; ++i) {
        const int at = i % 16;
        const int8_t pick = at % 2 == 0 ? int8_t(byte + 4 * ((at % 8) / 2)) : int8_t(-128);
        first[i] = at < 8 ? pick : int8_t(-128);
        second[i] = at < 8 ? int8_t(-128) : pick;
    }
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(first)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(second))};
}

// One byte channel of sixteen words (two registers) as 16-bit values in order.
BLUR_AVX2 inline __m256i blur_channel16(__m256i first, __m256i second, const BlurPick& pick)
{
    return _mm256_permute4x64_epi64(
        _mm256_or_si256(_mm256_shuffle_epi8(first, pick.first), _mm256_shuffle_epi8(second, pick.second)),
        0xD8);
}

// The C byte channels at `shifts` of `count` words of one or two band rows,
// as 16-bit values (summed for two rows), into rows `plane_stride` apart.
template <int C>
BLUR_AVX2 void blur_spread_rows(const uint32_t* a, const uint32_t* b, int32_t count, const int* shifts,
                                int16_t* out, int32_t plane_stride)
{
    BlurPick picks[C];
    for (int c = 0; c < C; ++c)
        picks[c] = blur_pick(shifts[c] / 8);
    const auto load = [](const uint32_t* at) { return reinterpret_cast<const __m256i*>(at); };
    int32_t x = 0;
    for (; x + kBlurStep <= count; x += kBlurStep) {
        const __m256i a0 = _mm256_loadu_si256(load(a + x)), a1 = _mm256_loadu_si256(load(a + x + 8));
        if (b == nullptr) {
#pragma GCC unroll 3
            for (int c = 0; c < C; ++c)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c * plane_stride + x),
                                    blur_channel16(a0, a1, picks[c]));
            continue;
        }
        const __m256i b0 = _mm256_loadu_si256(load(b + x)), b1 = _mm256_loadu_si256(load(b + x + 8));
#pragma GCC unroll 3
        for (int c = 0; c < C; ++c)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(out + c * plane_stride + x),
                _mm256_add_epi16(blur_channel16(a0, a1, picks[c]), blur_channel16(b0, b1, picks[c])));
    }
    for (; x < count; ++x)
        for (int c = 0; c < C; ++c)
            out[c * plane_stride + x] =
                int16_t(((a[x] >> shifts[c]) & 0xFF) + (b != nullptr ? (b[x] >> shifts[c]) & 0xFF : 0));
}

BLUR_AVX2 inline __m256i blur_load16(const int16_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Sixteen centres' sums of each of C channels over one group's taps; the
// channels' spread rows are `plane_stride` apart.
template <int C>
BLUR_AVX2 inline void blur_group_sums(const int16_t* base, int32_t plane_stride, const int32_t* offsets,
                                      const BlurTapGroup& g, __m256i (&sum)[C])
{
#pragma GCC unroll 3
    for (int c = 0; c < C; ++c)
        sum[c] = _mm256_setzero_si256();
    const int32_t end = g.first + g.count;
    int32_t t = g.first;
    // Two taps a turn: the values are never negative, so any order of the
    // 16-bit additions gives the same group sum.
    for (; t + 2 <= end; t += 2) {
#pragma GCC unroll 3
        for (int c = 0; c < C; ++c)
            sum[c] = _mm256_add_epi16(
                sum[c], _mm256_add_epi16(blur_load16(base + offsets[t] + c * plane_stride),
                                         blur_load16(base + offsets[t + 1] + c * plane_stride)));
    }
    if (t < end) {
#pragma GCC unroll 3
        for (int c = 0; c < C; ++c)
            sum[c] = _mm256_add_epi16(sum[c], blur_load16(base + offsets[t] + c * plane_stride));
    }
}

// A 16.16 sum rounded to a byte (at most 255) and moved to bit `shift`.
BLUR_AVX2 inline __m256i blur_byte_at(__m256i sum, int shift)
{
    const __m256i rounded = _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(0x8000)), 16);
    return _mm256_sll_epi32(_mm256_min_epu32(rounded, _mm256_set1_epi32(255)), _mm_cvtsi32_si128(shift));
}

// The means of sixteen centres from C channels' spread rows, each byte at
// its channel's shift. Groups are weighed two at a time (the last alone
// with a weight of 0 beside it); the multiply-adds leave centres 0-3 and
// 8-11 in `low`, 4-7 and 12-15 in `high`.
template <int C>
BLUR_AVX2 void blur_step(const int16_t* base, int32_t plane_stride, const BlurPlan& plan, const int* shifts,
                         uint32_t* to)
{
    __m256i low[C], high[C];
#pragma GCC unroll 3
    for (int c = 0; c < C; ++c)
        low[c] = high[c] = _mm256_setzero_si256();
    for (int32_t g = 0; g < plan.group_count; g += 2) {
        const bool pair = g + 1 < plan.group_count;
        __m256i a[C], b[C];
        blur_group_sums<C>(base, plane_stride, plan.offsets, plan.groups[g], a);
        if (pair)
            blur_group_sums<C>(base, plane_stride, plan.offsets, plan.groups[g + 1], b);
        else
            for (__m256i& v : b)
                v = _mm256_setzero_si256();
        const int32_t second_weight = pair ? plan.groups[g + 1].weight : 0;
        const __m256i w = _mm256_set1_epi32(
            int32_t(uint32_t(uint16_t(plan.groups[g].weight)) | uint32_t(uint16_t(second_weight)) << 16));
#pragma GCC unroll 3
        for (int c = 0; c < C; ++c) {
            low[c] = _mm256_add_epi32(low[c], _mm256_madd_epi16(_mm256_unpacklo_epi16(a[c], b[c]), w));
            high[c] = _mm256_add_epi32(high[c], _mm256_madd_epi16(_mm256_unpackhi_epi16(a[c], b[c]), w));
        }
    }
    __m256i low_value = _mm256_setzero_si256();
    __m256i high_value = _mm256_setzero_si256();
#pragma GCC unroll 3
    for (int c = 0; c < C; ++c) {
        low_value = _mm256_or_si256(low_value, blur_byte_at(low[c], shifts[c]));
        high_value = _mm256_or_si256(high_value, blur_byte_at(high[c], shifts[c]));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_permute2x128_si256(low_value, high_value, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 8),
                        _mm256_permute2x128_si256(low_value, high_value, 0x31));
}

// Sorts the nonzero taps of the folded rows by weight and groups them; false
// when there are more than the plan holds.
bool blur_make_plan(const int32_t* weights, int32_t columns, const BlurFoldedRow* folded, int32_t folded_rows,
                    int32_t row_offset, BlurPlan& plan)
{
    BlurTap taps[kBlurTapCapacity];
    int32_t n = 0;
    for (int32_t k = 0; k < folded_rows; ++k) {
        const int32_t* w = weights + folded[k].row * columns;
        for (int32_t j = 0; j < columns; ++j) {
            if (w[j] == 0)
                continue;
            if (n == kBlurTapCapacity)
                return false;
            taps[n++] = {w[j], k * row_offset + j};
        }
    }
    std::sort(taps, taps + n, [](const BlurTap& a, const BlurTap& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.offset < b.offset;
    });
    plan.group_count = 0;
    for (int32_t t = 0; t < n; ++t) {
        plan.offsets[t] = taps[t].offset;
        BlurTapGroup* last = plan.group_count > 0 ? &plan.groups[plan.group_count - 1] : nullptr;
        if (last != nullptr && last->weight == taps[t].weight && last->count < kBlurGroupTaps)
            ++last->count;
        else
            plan.groups[plan.group_count++] = {t, 1, taps[t].weight};
    }
    return true;
}

} // namespace

BLUR_AVX2 int32_t blur_linear_row_avx2(const uint32_t* band, int32_t stride, int32_t count,
                                       const int32_t* weights, int32_t rows, int32_t columns,
                                       const int* shifts, int channel_count, uint32_t* out)
{
    if (count < kBlurStep || rows > kBlurRowCapacity || (channel_count != 1 && channel_count != 3) ||
        !blur_weights_fit_16_bits(weights, rows * columns))
        return 0;
    BlurFoldedRow folded[kBlurRowCapacity];
    const int32_t folded_rows = blur_fold_rows(weights, rows, columns, folded);
    // The chunk of centres whose spread rows fit the stack buffer.
    const int32_t planes = folded_rows * channel_count;
    const int32_t chunk = std::min(kBlurPlaneCapacity / planes - columns + 1, count) / kBlurStep * kBlurStep;
    if (chunk < kBlurStep)
        return 0;
    const int32_t plane_stride = chunk + columns - 1;
    BlurPlan plan;
    if (!blur_make_plan(weights, columns, folded, folded_rows, channel_count * plane_stride, plan))
        return 0;

    alignas(32) int16_t spread[kBlurPlaneCapacity];
    const int32_t done = count / kBlurStep * kBlurStep;
    for (int32_t start = 0; start < done; start += chunk) {
        const int32_t n = std::min(chunk, done - start);
        const int32_t run = n + columns - 1;
        for (int32_t k = 0; k < folded_rows; ++k) {
            const uint32_t* a = band + folded[k].row * stride + start;
            const uint32_t* b = folded[k].mirror < 0 ? nullptr : band + folded[k].mirror * stride + start;
            int16_t* rows_out = spread + k * channel_count * plane_stride;
            if (channel_count == 3)
                blur_spread_rows<3>(a, b, run, shifts, rows_out, plane_stride);
            else
                blur_spread_rows<1>(a, b, run, shifts, rows_out, plane_stride);
        }
        for (int32_t x = 0; x < n; x += kBlurStep) {
            if (channel_count == 3)
                blur_step<3>(spread + x, plane_stride, plan, shifts, out + start + x);
            else
                blur_step<1>(spread + x, plane_stride, plan, shifts, out + start + x);
        }
    }
    return done;
}

BLUR_AVX2 int32_t blur_coverage_sums_avx2(const uint32_t* band, int32_t stride, int32_t count,
                                          const int32_t* weights, int32_t rows, int32_t columns,
                                          bool top_is_coverage, uint32_t* red, uint32_t* green,
                                          uint32_t* blue, uint32_t* total, uint32_t* partial)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    // 255 - v is v ^ 255 for a byte.
    const __m256i flip = top_is_coverage ? _mm256_setzero_si256() : byte;
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256i r = _mm256_setzero_si256(), g = r, b = r, t = r;
        __m256i all_full = _mm256_set1_epi32(-1);
        const int32_t* w = weights;
        for (int32_t i = 0; i < rows; ++i) {
            const uint32_t* line = band + i * stride + x;
            for (int32_t j = 0; j < columns; ++j, ++w) {
                if (*w == 0)
                    continue;
                const __m256i weight = _mm256_set1_epi32(*w);
                const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + j));
                const __m256i c = _mm256_xor_si256(_mm256_srli_epi32(p, 24), flip);
                const __m256i full = _mm256_cmpeq_epi32(c, byte);
                // Full coverage weighs w x 64, other coverage (w x c x 257) >> 10, in 32 bits.
                const __m256i partial_weight = _mm256_srli_epi32(
                    _mm256_mullo_epi32(weight, _mm256_add_epi32(_mm256_slli_epi32(c, 8), c)), 10);
                const __m256i wt = _mm256_blendv_epi8(partial_weight, _mm256_slli_epi32(weight, 6), full);
                all_full = _mm256_and_si256(all_full, full);
                r = _mm256_add_epi32(
                    r, _mm256_mullo_epi32(wt, _mm256_and_si256(_mm256_srli_epi32(p, 16), byte)));
                g = _mm256_add_epi32(g,
                                     _mm256_mullo_epi32(wt, _mm256_and_si256(_mm256_srli_epi32(p, 8), byte)));
                b = _mm256_add_epi32(b, _mm256_mullo_epi32(wt, _mm256_and_si256(p, byte)));
                t = _mm256_add_epi32(t, wt);
            }
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + x), r);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + x), g);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + x), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(total + x), t);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(partial + x),
                            _mm256_andnot_si256(all_full, _mm256_set1_epi32(1)));
    }
    return x;
}
