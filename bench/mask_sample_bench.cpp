// bench/mask_sample_bench.cpp: sample_mask_bilinear over a 4000 x 3000 mask
// of values that differ at every pixel, the points walking the picture in
// rows at a fractional step (as a transform reads a mask); beside the
// simplest bilinear loop over the same bytes in one flat buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

constexpr int16_t kWidth = 4000, kHeight = 3000;
constexpr int32_t kStep = 0x14000; // 1.25 pixels
// A row holds 4000 * 65536 / 0x14000 = 3200 samples; the product, 262,144,000, still fits in 32
// bits.
constexpr int32_t kColumns = int32_t(kWidth) * 65536 / kStep;
constexpr int32_t kRows = 64;

// The same bytes are held twice, in the mask's tiles and in one flat row-major buffer, so the two
// benchmarks differ in how they read and not in what.
struct Scene {
    DocumentRecord* document = nullptr;
    MaskRecord* mask = nullptr;
    std::vector<uint8_t> flat;
};

Scene& scene()
{
    // Built on the first call, which both benchmarks make before their timed loop, so the set-up
    // stays out of the measurements.
    static Scene s = [] {
        Scene made;
        made.document = picture_new_default(kHeight, kWidth, nullptr, 0x00FFFFFF, 0);
        const uint8_t name[] = {1, 'M'};
        made.mask = made.document != nullptr ? add_user_mask(made.document, made.document, name) : nullptr;
        if (made.mask == nullptr)
            std::abort();
        made.flat.resize(size_t(kWidth) * kHeight);
        for (int16_t y = 0; y < kHeight; ++y) {
            uint8_t* row = made.flat.data() + size_t(y) * kWidth;
            for (int32_t x = 0; x < kWidth; ++x)
                row[x] = uint8_t(bench_planes::pixel(3, y, x));
            // The tiles are filled from the flat row just written, which keeps the two copies
            // equal.
            if (!tile_grid_put_byte_row(&made.mask->mask_pixels, y, 0, kWidth, row))
                std::abort();
        }
        return made;
    }();
    return s;
}

// Rows spread over the picture's height.
int32_t row_point(int32_t r)
{
    // The whole part is at most 63 * 2998 / 64 = 2951, so the row below it exists too. 0x9000 is
    // half a pixel plus 1/16, which leaves a fraction for the vertical blend.
    return int32_t((int64_t(r) * (kHeight - 2) / kRows) << 16) + 0x9000;
}

void BM_SampleMaskBilinear(benchmark::State& state)
{
    Scene& s = scene();
    uint32_t sum = 0;
    for (auto _ : state) {
        for (int32_t r = 0; r < kRows; ++r) {
            const int32_t y = row_point(r);
            for (int32_t i = 0, x = 0x8000; i < kColumns; ++i, x += kStep)
                sum += sample_mask_bilinear(s.document, s.mask, x, y);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * int64_t(kRows) * kColumns);
}

// The same formula on a flat array of the same bytes.
void BM_FlatBilinear(benchmark::State& state)
{
    Scene& s = scene();
    const uint8_t* p = s.flat.data();
    uint32_t sum = 0;
    for (auto _ : state) {
        for (int32_t r = 0; r < kRows; ++r) {
            // The half pixel comes off here, and x starts at 0 where the other loop starts at
            // 0x8000: row_point(1) is 46.5625 and becomes row 46 with weight 0x1000.
            const int32_t y = row_point(r) - 0x8000;
            const int32_t fy = y & 0xFFFE;
            const uint8_t* top = p + size_t(y >> 16) * kWidth;
            const uint8_t* bottom = top + kWidth;
            for (int32_t i = 0, x = 0; i < kColumns; ++i, x += kStep) {
                // Column c + 1 is read below, so c stops at 3998. The last x is 3199 * 1.25 =
                // 3998.75, which blends columns 3998 and 3999 with weight 0xC000.
                const int32_t c = std::min(x >> 16, kWidth - 2), fx = x & 0xFFFE;
                const int32_t left = top[c] + (((bottom[c] - top[c]) * fy) >> 16);
                const int32_t right = top[c + 1] + (((bottom[c + 1] - top[c + 1]) * fy) >> 16);
                sum += uint32_t(left + (((right - left) * fx) >> 16)) << 24;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * int64_t(kRows) * kColumns);
}

BENCHMARK(BM_SampleMaskBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatBilinear)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, [] { return true; });
}
