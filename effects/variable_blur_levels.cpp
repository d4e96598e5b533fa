// The variable blur's kernels and their means, one window per pixel: eight
// taps a step with AVX2, a run of pixels of one level through the kernel's
// own row means.
#include "effects/variable_blur_levels.h"

#include <algorithm>

#include <immintrin.h>

#include "effects/variable_blur.h"
#include "raster/vector_switch.h"

namespace {

// A run of one level this long goes through BlurKernel::ApplyRow, whose
// linear means take sixteen centres a step.
constexpr int32_t kVariableBlurRowRun = 16;

// Rounds a sum with 16 fraction bits to the nearest byte: 0x7F8000 gives 128 and 0x7F7FFF gives
// 127. The cap matters because the colour means are packed side by side, and a 256 would carry
// into the next channel.
uint32_t rounded_byte(uint32_t sum)
{
    return std::min<uint32_t>((sum + 0x8000) >> 16, 255);
}

// The bit position of the one byte a single-lane mean sums.
int single_lane_shift(BlurMode mode)
{
    // The mask lane wins when both flags are set.
    return mode.mask_lane ? 0 : 24;
}

uint32_t window_mean_portable(const uint32_t* window, int32_t stride, const BlurKernel& k, BlurMode mode)
{
    const int32_t rows = k.window_height(), columns = k.window_width();
    // The weights lie row after row without gaps, so this pointer simply runs on while the window
    // moves by its stride.
    const int32_t* w = k.weights;
    if (mode.mask_lane || mode.top_only) {
        const int shift = single_lane_shift(mode);
        uint32_t sum = 0;
        for (int32_t i = 0; i < rows; ++i, window += stride)
            for (int32_t j = 0; j < columns; ++j)
                sum += uint32_t(*w++) * ((window[j] >> shift) & 0xFF);
        // The mean goes back to the byte position it was read from; the other three bytes are
        // zero.
        return rounded_byte(sum) << shift;
    }
    // The top byte of the pixels is not summed and comes out as zero.
    uint32_t red = 0, green = 0, blue = 0;
    for (int32_t i = 0; i < rows; ++i, window += stride)
        for (int32_t j = 0; j < columns; ++j) {
            const uint32_t p = window[j], wt = uint32_t(*w++);
            red += wt * ((p >> 16) & 0xFF);
            green += wt * ((p >> 8) & 0xFF);
            blue += wt * (p & 0xFF);
        }
    return rounded_byte(red) << 16 | rounded_byte(green) << 8 | rounded_byte(blue);
}

// Adds the upper four lanes to the lower four; 0x4E then swaps the halves and 0xB1 the neighbours,
// so after the last addition lane 0 holds the total of all eight.
[[gnu::target("avx2")]] uint32_t horizontal_sum(const __m256i& v)
{
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return uint32_t(_mm_cvtsi128_si32(s));
}

// Eight words and their weights from column j of a window row; the last,
// partial step (j == whole) loads only the window's words.
[[gnu::target("avx2")]] void load_taps(const uint32_t* window, const int32_t* w, int32_t j, int32_t whole,
                                       const __m256i& tail, __m256i* p, __m256i* wt)
{
    // Masked lanes load as zero. A full load here would take in the next row's weights, which
    // follow directly, and on the last row would read past the end of the weights.
    if (j == whole) {
        *p = _mm256_maskload_epi32(reinterpret_cast<const int*>(window + j), tail);
        *wt = _mm256_maskload_epi32(w + j, tail);
    } else {
        *p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + j));
        *wt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + j));
    }
}

// Eight taps a step.
[[gnu::target("avx2")]] uint32_t window_mean_avx2(const uint32_t* window, int32_t stride, const BlurKernel& k,
                                                  BlurMode mode)
{
    const int32_t rows = k.window_height(), columns = k.window_width();
    // With 13 columns, whole is 8 and the mask turns on lanes 0 to 4, the lane numbers below 5.
    // With 16 columns whole is 16, which j never reaches, so the masked load is not used.
    const int32_t whole = columns & ~7;
    const __m256i tail =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(columns - whole), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i low = _mm256_set1_epi32(0xFF);
    const int32_t* w = k.weights;
    if (mode.mask_lane || mode.top_only) {
        const __m128i shift = _mm_cvtsi32_si128(single_lane_shift(mode));
        __m256i sum = _mm256_setzero_si256();
        for (int32_t i = 0; i < rows; ++i, window += stride, w += columns) {
            for (int32_t j = 0; j < columns; j += 8) {
                __m256i p, wt;
                load_taps(window, w, j, whole, tail, &p, &wt);
                // Products and sums keep their low 32 bits, as the portable unsigned sums do, so
                // adding in another order gives the same result.
                sum = _mm256_add_epi32(
                    sum, _mm256_mullo_epi32(wt, _mm256_and_si256(_mm256_srl_epi32(p, shift), low)));
            }
        }
        return rounded_byte(horizontal_sum(sum)) << single_lane_shift(mode);
    }
    __m256i red = _mm256_setzero_si256(), green = red, blue = red;
    for (int32_t i = 0; i < rows; ++i, window += stride, w += columns) {
        for (int32_t j = 0; j < columns; j += 8) {
            __m256i p, wt;
            load_taps(window, w, j, whole, tail, &p, &wt);
            red = _mm256_add_epi32(red,
                                   _mm256_mullo_epi32(wt, _mm256_and_si256(_mm256_srli_epi32(p, 16), low)));
            green = _mm256_add_epi32(green,
                                     _mm256_mullo_epi32(wt, _mm256_and_si256(_mm256_srli_epi32(p, 8), low)));
            blue = _mm256_add_epi32(blue, _mm256_mullo_epi32(wt, _mm256_and_si256(p, low)));
        }
    }
    return rounded_byte(horizontal_sum(red)) << 16 | rounded_byte(horizontal_sum(green)) << 8 |
           rounded_byte(horizontal_sum(blue));
}

} // namespace

uint32_t variable_blur_window_mean(const uint32_t* window, int32_t stride, const BlurKernel& kernel,
                                   BlurMode mode)
{
    // The AVX2 form may be called only after this run-time test, since a processor without those
    // instructions would stop on them.
    return kernels_use_avx2() ? window_mean_avx2(window, stride, kernel, mode)
                              : window_mean_portable(window, stride, kernel, mode);
}

VariableBlurLevels::~VariableBlurLevels()
{
    Release();
}

// Only the level that built a kernel frees it. Levels that copied it are just reset, or the same
// weights would be freed more than once.
void VariableBlurLevels::Release()
{
    for (int32_t i = 0; i < kVariableBlurLevels; ++i) {
        if (owner_[i])
            kernels_[i].Free();
        kernels_[i] = BlurKernel{};
        owner_[i] = false;
    }
    extent_ = 0;
}

bool VariableBlurLevels::Build(int32_t low, int32_t high)
{
    // Dropping the earlier set first lets the same object be built again with new radii, and
    // leaves the owner flags false for the loop.
    Release();
    for (int32_t i = 0; i < kVariableBlurLevels; ++i) {
        const int32_t radius = variable_blur_level_radius(low, high, i);
        // Comparing with the level just below is enough when equal radii are neighbours. If levels
        // 0 to 3 have one radius, level 0 owns the kernel and 1 to 3 borrow it with their owner
        // flags still false.
        if (i > 0 && kernels_[i - 1].radius == radius) {
            kernels_[i] = kernels_[i - 1];
            continue;
        }
        kernels_[i].Init(radius);
        if (!kernels_[i].Build()) {
            // Frees the kernels built so far and puts the extent back to 0.
            Release();
            return false;
        }
        owner_[i] = true;
        // Borrowed kernels skip this, as their half-extent was counted with the owner's.
        extent_ = std::max<int32_t>(extent_, kernels_[i].right - 1);
    }
    return true;
}

void VariableBlurLevels::Row(const uint32_t* band, int32_t stride, const uint8_t* levels, int32_t count,
                             BlurMode mode, uint32_t* out) const
{
    // Each pass takes the longest run of one level from x on, so the kernel and its offset are
    // worked out once per run.
    for (int32_t x = 0; x < count;) {
        const uint8_t at = levels[x];
        int32_t end = x + 1;
        while (end < count && levels[end] == at)
            ++end;
        const BlurKernel& k = kernels_[at];
        // The band is cut for the widest window, so a smaller one starts further in. With an
        // extent of 10 and a half-extent of 4 the shift is 6: six rows down and six columns right,
        // which keeps the centre of pixel x at row 10, column x + 10.
        const int32_t shift = extent_ - (k.right - 1);
        const uint32_t* origin = band + shift * stride + x + shift;
        // Transparency-aware runs take this path at whatever length, because the single-window
        // mean has no such handling.
        if (mode.transparency_aware || end - x >= kVariableBlurRowRun) {
            k.ApplyRow(origin, stride, end - x, mode, out + x);
        } else {
            for (int32_t i = x; i < end; ++i)
                out[i] = variable_blur_window_mean(origin + (i - x), stride, k, mode);
        }
        x = end;
    }
}
