// Mask generation and softening on a 4000 x 3000 canvas, each beside its
// anchor: Auto Select's luminance rows beside the plainest per-pixel loop of
// the formula over the same rows; Super Soften at radius 10 beside the
// plainest running-sum passes (a row or a column at a time, a division per
// value); a wrapped shift of the colour plane beside a memcpy of its bytes.
// Items are pixels. Run on one core (taskset -c), interleaved and repeated:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/mask_generation.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kWidth = 4000, kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

struct Canvas {
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 3);
    Canvas() { g_front_document = document; }
    ~Canvas()
    {
        g_front_document = nullptr;
        picture_release(document);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

Canvas& canvas()
{
    static Canvas shared;
    return shared;
}

constexpr OktRect kWhole{0, 0, kHeight, kWidth};

void BM_GenerateLuminance(benchmark::State& state)
{
    DocumentRecord* document = canvas().document;
    auto_mask_source = kAutoMaskSourceLuminance;
    auto_mask_inverted = 0;
    for (auto _ : state) {
        if (!generate_mask_rows(document, kWhole, 1))
            state.SkipWithError("generation failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The formula written the plainest way, on the same rows.
void BM_GenerateLuminanceAnchor(benchmark::State& state)
{
    DocumentRecord* document = canvas().document;
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (auto _ : state) {
        for (int16_t y = 0; y < kHeight; ++y) {
            (void)tile_grid_get_row(&document->color_plane, y, 0, kWidth, row.data());
            for (uint32_t& p : row) {
                const uint32_t v = (30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF)) / 100;
                p = (p & 0x00FFFFFFu) | (v << 24);
            }
            (void)tile_grid_put_row_mask(&document->color_plane, y, 0, kWidth, row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_SoftenRadius10(benchmark::State& state)
{
    DocumentRecord* document = canvas().document;
    for (auto _ : state) {
        benchmark::DoNotOptimize(box_soften_area(kWhole, 10 << 16, 0, document));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// One running-sum line: positions a .. n - a - 1 of `line` from `in`, a
// division per byte.
void plain_running_sum(const uint32_t* in, uint32_t* out, int32_t n, int32_t a)
{
    const int32_t width = 2 * a + 1;
    std::memcpy(out, in, sizeof(uint32_t) * size_t(n));
    int32_t sum[3] = {};
    for (int32_t j = 0; j < width; ++j)
        for (int k = 0; k < 3; ++k)
            sum[k] += (in[j] >> (8 * k)) & 0xFF;
    for (int32_t p = a; p < n - a; ++p) {
        uint32_t value = in[p] & 0xFF000000u;
        for (int k = 0; k < 3; ++k) {
            value |= uint32_t(sum[k] / width) << (8 * k);
            if (p + a + 1 < n)
                sum[k] += int32_t((in[p + a + 1] >> (8 * k)) & 0xFF) - int32_t((in[p - a] >> (8 * k)) & 0xFF);
        }
        out[p] = value;
    }
}

// The two passes of radius 10 (half-width 7) over the whole picture, every
// line read a row or a column at a time with its edges repeated.
void BM_SoftenRadius10Anchor(benchmark::State& state)
{
    TileGrid* plane = &canvas().document->color_plane;
    constexpr int32_t a = 7;
    std::vector<uint32_t> in(size_t(kWidth) + 2 * a), out(in.size());
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            for (int16_t y = 0; y < kHeight; ++y) {
                (void)tile_grid_get_row(plane, y, 0, kWidth, in.data() + a);
                std::fill(in.begin(), in.begin() + a, in[a]);
                std::fill(in.begin() + a + kWidth, in.begin() + 2 * a + kWidth, in[a + kWidth - 1]);
                plain_running_sum(in.data(), out.data(), kWidth + 2 * a, a);
                (void)tile_grid_put_row_color(plane, y, 0, kWidth, out.data() + a);
            }
            for (int16_t x = 0; x < kWidth; ++x) {
                (void)tile_grid_get_column(plane, 0, x, kHeight, in.data() + a);
                std::fill(in.begin(), in.begin() + a, in[a]);
                std::fill(in.begin() + a + kHeight, in.begin() + 2 * a + kHeight, in[a + kHeight - 1]);
                plain_running_sum(in.data(), out.data(), kHeight + 2 * a, a);
                (void)tile_grid_put_column(plane, 0, x, kHeight, out.data() + a);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_ShiftPlane(benchmark::State& state)
{
    DocumentRecord* document = canvas().document;
    for (auto _ : state) {
        if (!shift_plane_wrapped(document, 0, 37, -23))
            state.SkipWithError("shift failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

BENCHMARK(BM_GenerateLuminance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateLuminanceAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftenRadius10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftenRadius10Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftPlane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 2);
}
