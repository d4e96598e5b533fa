// The clone rows over a 4000 x 3000 source, rows of 4000 pixels: the offset
// class beside a memcpy of the same bytes, and the three transformed row
// routines beside the simplest correct loop (every pixel mapped in double and
// sampled bilinearly on its own). Items are pixels, so items_per_second
// reads as pixels a second; run it on one core (taskset -c), interleaved.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "brush/dab_methods.h"
#include "brush/stroke_state.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_rows.h"
#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
// The transformed rows: a band of rows across the middle, as a stroke paints
// them one after the other.
constexpr int16_t kBandTop = 1350, kBandRows = 300;
constexpr int64_t kTransformedPixels = int64_t(kWidth) * kBandRows;

DocumentRecord* source_document()
{
    static DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 5);
    return document;
}

// The clone type and its points: a turn of about 10 degrees about the
// centre, and the same corners pulled in for the four-point types.
void use_clone_type(uint8_t type)
{
    g_clone_source = source_document();
    ClonePoints& points = clone_points();
    points = ClonePoints{};
    const double corners[4][4] = {
        {200, 200, 260, 150},
        {3800, 200, 3790, 300},
        {3800, 2800, 3700, 2900},
        {200, 2800, 150, 2700},
    };
    const double turn[2][4] = {{2000, 1500, 2000, 1500}, {3000, 1500, 2984.8, 1673.6}};
    const int count = type == 2 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        const double* p = type == 2 ? turn[i] : corners[i];
        points.destination[i] = {int16_t(p[0]), int16_t(p[1]), p[0], p[1]};
        points.source[i] = {int16_t(p[2]), int16_t(p[3]), p[2], p[3]};
    }
    points.destination_count = points.source_count = int16_t(count);
    clone_offsets[0] = {};
    set_clone_type(type, 1);
    update_clone_mapping();
}

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// Every row of the source through the offset class.
void BM_OffsetCloneRows(benchmark::State& state)
{
    use_clone_type(1);
    clone_offsets[0] = {0, 0};
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        for (int16_t y = 0; y < kHeight; ++y)
            read_clone_source_row_clear(y, 0, kWidth, row.data());
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The clone-type row routine of the type, on the deposit row a cloning span hands it.
void BM_TransformedCloneRows(benchmark::State& state)
{
    const auto type = uint8_t(state.range(0));
    use_clone_type(type);
    const RowRoutine routine = type == 2   ? clone_row_affine
                               : type == 7 ? clone_row_bilinear
                                           : clone_row_perspective;
    std::vector<uint32_t> well(kWidth);
    DepositRow row;
    row.mode = kDepositRowHasSource | 1;
    row.count = kWidth;
    row.source = well.data();
    DabPaintRecord paint;
    paint.paper_color = 0x00FFFFFF;
    for (auto _ : state) {
        for (int16_t y = kBandTop; y < kBandTop + kBandRows; ++y) {
            row.y = y;
            routine(&row, &paint);
        }
        benchmark::DoNotOptimize(well.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTransformedPixels);
}

// The simplest correct loop: each pixel's centre mapped in double, then one
// bilinear sample of the source there, the paper colour outside.
void BM_SimplestCloneRows(benchmark::State& state)
{
    use_clone_type(uint8_t(state.range(0)));
    const CloneMapping mapping = clone_mapping();
    DocumentRecord* source = source_document();
    std::vector<uint32_t> well(kWidth);
    for (auto _ : state) {
        for (int16_t y = kBandTop; y < kBandTop + kBandRows; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                double u = 0.0, v = 0.0;
                clone_map_point(mapping, x + 0.5, y + 0.5, &u, &v);
                const bool inside = u >= 0.0 && u < kWidth && v >= 0.0 && v < kHeight;
                well[size_t(x)] = inside ? layer_sample_bilinear_mmx(source, clone_fixed_saturated(u),
                                                                     clone_fixed_saturated(v))
                                         : 0x00FFFFFF;
            }
        }
        benchmark::DoNotOptimize(well.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTransformedPixels);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetCloneRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformedCloneRows)->ArgName("type")->Arg(2)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplestCloneRows)->ArgName("type")->Arg(2)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 1);
}
