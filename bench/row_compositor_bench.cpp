// The row compositor over a whole 4000 x 3000 canvas with 1, 4 and 16
// full-size image floaters (normal method, opacity 0.7, transparency from
// each pixel's top byte; the backmost floater through a layer mask), beside
// the row blends alone: the same row function over the same number of
// 4000-pixel rows, read from one plain plane instead of the tiles. A third
// set composites the rows below 16 floaters that cover only the top row, to
// show what a floater costs a row outside its bounds. The columns set
// composites the first 500 columns down all 3000 rows with 4 floaters,
// beside composite_row over the same 500 columns of every row. Rates are
// output pixels per second ("items_per_second"); run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/compositor_variants.h"
#include "layers/mask_records.h"
#include "layers/row_compositor.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr uint16_t kOpacity = 0xB333; // 0.7

void fill_plane(TileGrid* plane, uint32_t seed, int16_t width)
{
    bench_planes::fill_plane(plane, seed, width, kHeight);
}

// A document whose canvas and floaters hold content in every tile.
struct Scene {
    DocumentRecord* document = nullptr;
    LayerMaskRecord mask;
    FloaterRecord* masked = nullptr; // the backmost floater, which has the mask

    // `floaters` full-size floaters; with `top_row_only` their bounds hold row 0 alone.
    Scene(int32_t floaters, bool top_row_only)
    {
        document = bench_planes::filled_document(kWidth, kHeight, 0);
        for (int32_t i = 0; i < floaters; ++i) {
            FloaterRecord* floater =
                bench_planes::add_floater(document, uint32_t(i + 1), kWidth, kHeight, kOpacity);
            if (top_row_only)
                floater->bounds.bottom = 1;
        }
        if (floaters == 0)
            return;
        // Four mask values to a grid element: 1000 elements cover 4000 columns.
        if (!tile_grid_init(&mask.mask_pixels, nullptr, kWidth / 4, kHeight, 0, kElementPacked, 1, 0.0, 0.0))
            std::abort();
        fill_plane(&mask.mask_pixels, 99, kWidth / 4);
        mask.layer_mask_rect = OktRect{0, 0, kHeight, kWidth};
        mask.layer_mask_enabled = 1;
        masked = static_cast<FloaterRecord*>(document->floaters.next);
        masked->layer_mask = &mask;
    }
    ~Scene()
    {
        if (masked != nullptr)
            masked->layer_mask = nullptr;
        tile_grid_free(&mask.mask_pixels);
        picture_release(document);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

void set_cache_for(int32_t planes)
{
    // 17 x 13 tiles a plane, and room for the mask and the swap file's slack.
    set_tile_slot_limit(int16_t((planes + 2) * 221 + 64));
}

void BM_Composite(benchmark::State& state)
{
    const auto floaters = int32_t(state.range(0));
    set_cache_for(floaters);
    Scene scene(floaters, false);
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        composite_reset_row_cache();
        for (int16_t y = 0; y < kHeight; ++y) {
            composite_row(scene.document, y, 0, kWidth, row.data(), 0);
            benchmark::DoNotOptimize(row.data());
        }
        composite_end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The blends alone: each row of a plain canvas copied out, then the same row
// function blends a row of a plain plane over it once per floater.
void BM_BlendAlone(benchmark::State& state)
{
    const auto floaters = int32_t(state.range(0));
    std::vector<uint32_t> canvas(static_cast<size_t>(kPixels));
    std::vector<uint32_t> source(static_cast<size_t>(kPixels));
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            canvas[size_t(y) * kWidth + size_t(x)] = bench_planes::pixel(0, y, x);
            source[size_t(y) * kWidth + size_t(x)] = bench_planes::pixel(1, y, x);
        }
    }
    FloaterRecord attributes{};
    attributes.opacity = kOpacity;
    attributes.mask_in_use = 1;
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            std::memcpy(row.data(), canvas.data() + size_t(y) * kWidth, sizeof(uint32_t) * kWidth);
            for (int32_t i = 0; i < floaters; ++i) {
                select_row_blender(&attributes);
                g_row_blender(row.data(), source.data() + size_t(y) * kWidth, kWidth);
            }
            benchmark::DoNotOptimize(row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Rows 1 .. 2999 under floaters that cover row 0 only: against 0 floaters,
// the cost of the walk and the bounds test alone.
void BM_FloatersOutsideTheRows(benchmark::State& state)
{
    const auto floaters = int32_t(state.range(0));
    set_cache_for(floaters);
    Scene scene(floaters, true);
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        composite_reset_row_cache();
        for (int16_t y = 1; y < kHeight; ++y) {
            composite_row(scene.document, y, 0, kWidth, row.data(), 0);
            benchmark::DoNotOptimize(row.data());
        }
        composite_end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kPixels - kWidth));
}

constexpr int16_t kColumns = 500;

// Passes of `lines` calls of `composite` (line index, buffer) over 4 floaters.
template <class Composite>
void composite_passes(benchmark::State& state, int16_t lines, int16_t length, Composite composite)
{
    set_cache_for(4);
    Scene scene(4, false);
    std::vector<uint32_t> buffer(static_cast<size_t>(length));
    for (auto _ : state) {
        composite_reset_row_cache();
        for (int16_t line = 0; line < lines; ++line) {
            composite(scene.document, line, buffer.data());
            benchmark::DoNotOptimize(buffer.data());
        }
        composite_end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kHeight);
}

void BM_CompositeColumns(benchmark::State& state)
{
    composite_passes(state, kColumns, kHeight, [](DocumentRecord* document, int16_t x, uint32_t* column) {
        composite_column(document, 0, x, kHeight, column, 0);
    });
}

// The same pixels as BM_CompositeColumns, a row at a time.
void BM_CompositeRowsOfTheColumns(benchmark::State& state)
{
    composite_passes(state, kHeight, kColumns, [](DocumentRecord* document, int16_t y, uint32_t* row) {
        composite_row(document, y, 0, kColumns, row, 0);
    });
}

BENCHMARK(BM_Composite)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendAlone)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatersOutsideTheRows)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeRowsOfTheColumns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, start_compositing_for_benchmarks);
}
