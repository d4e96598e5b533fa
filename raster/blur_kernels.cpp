// raster/blur_kernels.cpp: see blur_kernels.h.
#include "raster/blur_kernels.h"

#include <algorithm>
#include <cmath>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "raster/blur_kernels_internal.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "raster/wrapped_fetch.h"

namespace {

// Centres whose sums are formed together; the sums live on the stack.
constexpr int32_t kBlurChunk = 256;

// Full coverage counts a weight 64 times, so partial coverage keeps 6 more bits.
constexpr uint32_t kFullCoverageShift = 6;

struct BlurSums {
    uint32_t red[kBlurChunk];
    uint32_t green[kBlurChunk];
    uint32_t blue[kBlurChunk];
    uint32_t total[kBlurChunk];   // coverage-weighted total, or the single lane's sum
    uint32_t partial[kBlurChunk]; // 1: some coverage short of full
};

// The weight's smooth falloff of the squared distance over the radius.
float blur_falloff(float u)
{
    return u >= 1.0f ? 0.0f : 2.0f * u * std::sqrt(u) - 3.0f * u + 1.0f;
}

// A 16.16 sum rounded to a byte; sums of rounded weights may pass 0x10000 a little.
uint32_t blur_rounded_byte(uint32_t sum)
{
    return std::min<uint32_t>((sum + 0x8000) >> 16, 255);
}

// Adds one tap's weighted words of centres [from, n) of the run to the sums of the mode.
void blur_add_tap(const uint32_t* src, int32_t from, int32_t n, uint32_t w, BlurMode mode, BlurSums& s)
{
    if (mode.transparency_aware) {
        for (int32_t x = from; x < n; ++x) {
            const uint32_t p = src[x];
            const uint32_t c = mode.top_is_coverage ? p >> 24 : 255 - (p >> 24);
            // c = 0 gives a zero weight; anything short of full coverage makes the sum partial.
            const uint32_t wt = c == 255 ? w << kFullCoverageShift : (w * c * 257) >> 10;
            s.partial[x] |= uint32_t(c != 255);
            s.red[x] += wt * ((p >> 16) & 0xFF);
            s.green[x] += wt * ((p >> 8) & 0xFF);
            s.blue[x] += wt * (p & 0xFF);
            s.total[x] += wt;
        }
    } else if (mode.mask_lane) {
        for (int32_t x = from; x < n; ++x)
            s.total[x] += w * (src[x] & 0xFF);
    } else if (mode.top_only) {
        for (int32_t x = from; x < n; ++x)
            s.total[x] += w * (src[x] >> 24);
    } else {
        for (int32_t x = from; x < n; ++x) {
            const uint32_t p = src[x];
            s.red[x] += w * ((p >> 16) & 0xFF);
            s.green[x] += w * ((p >> 8) & 0xFF);
            s.blue[x] += w * (p & 0xFF);
        }
    }
}

// A transparency-aware channel: the channel sum over the weight total, rounded.
uint32_t blur_coverage_channel(uint32_t sum, bool partial, OktFixed k)
{
    const uint32_t scaled = partial ? uint32_t(OktFixMul(OktFixed(sum), k)) : sum;
    return blur_rounded_byte(scaled >> kFullCoverageShift);
}

uint32_t blur_finish(const BlurSums& s, int32_t x, BlurMode mode)
{
    if (mode.transparency_aware) {
        const uint32_t total = s.total[x];
        if (total == 0)
            return mode.top_is_coverage ? 0u : 0xFF000000u;
        const bool partial = s.partial[x] != 0;
        const OktFixed k = partial ? OktFixDiv(OktFixed(64) << 16, OktFixed(total)) : 0;
        const uint32_t coverage = blur_rounded_byte((total * 255) >> kFullCoverageShift);
        const uint32_t top = mode.top_is_coverage ? coverage : 255 - coverage;
        return top << 24 | blur_coverage_channel(s.red[x], partial, k) << 16 |
               blur_coverage_channel(s.green[x], partial, k) << 8 |
               blur_coverage_channel(s.blue[x], partial, k);
    }
    if (mode.mask_lane)
        return blur_rounded_byte(s.total[x]);
    if (mode.top_only)
        return blur_rounded_byte(s.total[x]) << 24;
    return blur_rounded_byte(s.red[x]) << 16 | blur_rounded_byte(s.green[x]) << 8 |
           blur_rounded_byte(s.blue[x]);
}

// 64 times the weight sum, the total of a fully covered window, when the
// transparency-aware AVX2 kernels can take the weights: none negative or past
// 65535 (so no weighed word wraps) and a sum that keeps every channel sum,
// at most 255 x 64 times it, below 2^31. 0 when they cannot.
uint32_t blur_coverage_full_total(const int32_t* weights, int32_t n)
{
    constexpr int64_t kLargestSum = (int64_t(1) << 31) / (255 * 64) - 1;
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (weights[i] < 0 || weights[i] > 0xFFFF)
            return 0;
        sum += weights[i];
    }
    return sum <= kLargestSum ? uint32_t(sum * 64) : 0;
}

// The byte channels a linear mean sums, by bit position: each result byte
// stays where its channel was.
struct BlurLinearChannels {
    int shifts[3];
    int count;
};

BlurLinearChannels blur_linear_channels(BlurMode mode)
{
    if (mode.mask_lane)
        return {{0}, 1};
    if (mode.top_only)
        return {{24}, 1};
    return {{16, 8, 0}, 3};
}

} // namespace

void BlurKernel::Init(int32_t radius_16_16)
{
    radius = radius_16_16;
    const int32_t a = (0x8000 - radius_16_16) >> 16;
    top = left = int16_t(a);
    bottom = right = int16_t(1 - a);
    weights = nullptr;
}

bool BlurKernel::Build()
{
    const int32_t columns = window_width();
    const int32_t rows = window_height();
    if (columns <= 0 || rows <= 0)
        return false;
    const int32_t bytes = columns * rows * int32_t(sizeof(int32_t));
    (void)tile_cache_make_room(bytes);
    weights = reinterpret_cast<int32_t*>(OktNewPtr(bytes));
    if (weights == nullptr)
        return false;
    if (columns == 1) {
        weights[0] = 0x10000;
        return true;
    }
    // The weights are computed twice, once for their sum and once to be scaled
    // by it, so that no float copy of the window is kept.
    const float r = float(radius) / 65536.0f;
    auto weight_at = [&](int32_t i, int32_t j) {
        const float di = float(i) / r;
        const float dj = float(j) / r;
        return blur_falloff(di * di + dj * dj);
    };
    float sum = 0.0f;
    for (int32_t i = top; i < bottom; ++i)
        for (int32_t j = left; j < right; ++j)
            sum += weight_at(i, j);
    int32_t* w = weights;
    for (int32_t i = top; i < bottom; ++i)
        for (int32_t j = left; j < right; ++j)
            *w++ = sum == 0.0f ? 0 : int32_t(weight_at(i, j) / sum * 65536.0f + 0.5f);
    return true;
}

void BlurKernel::Free()
{
    OktDisposePtr(weights);
    weights = nullptr;
}

bool BlurKernel::FetchBand(FloaterRecord* picture, void* channel, int32_t row, int32_t column, int32_t count,
                           uint32_t* out, int32_t centre_rows) const
{
    const int32_t run = count + window_width() - 1;
    bool ok = true;
    for (int32_t i = top; i < bottom + centre_rows - 1; ++i, out += run)
        ok = fetch_row_wrapped(picture, channel, row + i, column + left, run, out) && ok;
    return ok;
}

bool BlurKernel::FetchWindow(FloaterRecord* picture, void* channel, int32_t row, int32_t column,
                             uint32_t* out) const
{
    return FetchBand(picture, channel, row, column, 1, out);
}

void BlurKernel::ApplyRow(const uint32_t* band, int32_t stride, int32_t count, BlurMode mode,
                          uint32_t* out) const
{
    const int32_t columns = window_width();
    const int32_t rows = window_height();
    if (!mode.transparency_aware && kernels_use_avx2()) {
        // The linear means' AVX2 kernel takes whole steps of sixteen; the rest is done below.
        const BlurLinearChannels channels = blur_linear_channels(mode);
        const int32_t done = blur_linear_row_avx2(band, stride, count, weights, rows, columns,
                                                  channels.shifts, channels.count, out);
        band += done;
        out += done;
        count -= done;
    }
    const uint32_t full_total =
        mode.transparency_aware && kernels_use_avx2() ? blur_coverage_full_total(weights, rows * columns) : 0;
    BlurSums sums;
    for (int32_t start = 0; start < count; start += kBlurChunk) {
        const int32_t n = std::min(kBlurChunk, count - start);
        std::fill_n(sums.red, n, 0u);
        std::fill_n(sums.green, n, 0u);
        std::fill_n(sums.blue, n, 0u);
        std::fill_n(sums.total, n, 0u);
        std::fill_n(sums.partial, n, 0u);
        // The coverage sums' AVX2 kernel takes whole steps of eight; the rest is summed here.
        const int32_t from = mode.transparency_aware && kernels_use_avx2()
                                 ? blur_coverage_sums_avx2(band + start, stride, n, weights, rows, columns,
                                                           mode.top_is_coverage, sums.red, sums.green,
                                                           sums.blue, sums.total, sums.partial)
                                 : 0;
        for (int32_t i = 0; i < rows; ++i) {
            const uint32_t* line = band + i * stride + start;
            for (int32_t j = 0; j < columns; ++j) {
                const int32_t w = weights[i * columns + j];
                if (w != 0 && from < n)
                    blur_add_tap(line + j, from, n, uint32_t(w), mode, sums);
            }
        }
        const int32_t finished =
            full_total != 0 ? blur_coverage_finish_avx2(sums.red, sums.green, sums.blue, sums.total, n,
                                                        full_total, mode.top_is_coverage, out + start)
                            : 0;
        for (int32_t x = finished; x < n; ++x)
            out[start + x] = blur_finish(sums, x, mode);
    }
}

void BlurKernel::ApplyRows(const uint32_t* band, int32_t stride, int32_t count, int32_t centre_rows,
                           BlurMode mode, uint32_t* out, int32_t out_stride) const
{
    const int32_t columns = window_width();
    const int32_t rows = window_height();
    int32_t done = 0;
    if (mode.transparency_aware && kernels_use_avx2()) {
        const uint32_t full_total = blur_coverage_full_total(weights, rows * columns);
        if (full_total != 0)
            done = blur_coverage_rows_avx2(band, stride, count, centre_rows, weights, rows, columns,
                                           full_total, mode.top_is_coverage, out, out_stride);
    }
    for (int32_t r = 0; r < centre_rows; ++r)
        ApplyRow(band + r * stride + done, stride, count - done, mode, out + r * out_stride + done);
}

uint32_t BlurKernel::Apply(const uint32_t* window, BlurMode mode) const
{
    uint32_t value = 0;
    ApplyRow(window, window_width(), 1, mode, &value);
    return value;
}
