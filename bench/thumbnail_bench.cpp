// Thumbnails of a 4000 x 3000 document with 4 full-size image layers
// (normal method, opacity 0.7): the composited document and one layer built
// at 32, 64 and 96, beside the simplest correct nearest-neighbour loop over
// the same sampled rows (each composited whole, then sampled); and a cached
// GetLayerThumbnail. Run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "bench/view_scene.h"
#include "layers/row_compositor.h"
#include "palettes/thumbnail.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

using view_scene::kHeight;
using view_scene::kWidth;
constexpr int32_t kLayers = 4;

struct Scene : bench_planes::FrontDocumentWithFloaters {
    Scene() : FrontDocumentWithFloaters(kWidth, kHeight, kLayers, view_scene::kOpacity) {}
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_BuildDocumentThumbnail(benchmark::State& state)
{
    const auto size = int32_t(state.range(0));
    for (auto _ : state) {
        CDocumentThumbnail thumbnail(scene().document);
        benchmark::DoNotOptimize(thumbnail.Build(size));
    }
}

void BM_BuildLayerThumbnail(benchmark::State& state)
{
    const auto size = int32_t(state.range(0));
    for (auto _ : state) {
        CLayerThumbnail thumbnail(scene().front);
        benchmark::DoNotOptimize(thumbnail.Build(size));
    }
}

// The same rows composited whole and sampled, into a plain vector.
void BM_NearestNeighbourLoop(benchmark::State& state)
{
    const auto size = int32_t(state.range(0));
    const double k = std::min(double(size) / kHeight, double(size) / kWidth);
    const auto rows = int32_t(std::floor(k * kHeight + 0.5));
    const auto columns = int32_t(std::floor(k * kWidth + 0.5));
    std::vector<uint32_t> row(kWidth);
    std::vector<uint32_t> out(size_t(rows) * size_t(columns));
    for (auto _ : state) {
        for (int32_t r = 0; r < rows; ++r) {
            const auto y = int16_t(std::min<int32_t>(int32_t(std::floor(r / k + 0.5)), kHeight - 1));
            composite_row(scene().document, y, 0, kWidth, row.data(), 0);
            for (int32_t c = 0; c < columns; ++c)
                out[size_t(r) * size_t(columns) + size_t(c)] =
                    row[size_t(std::min<int32_t>(int32_t(std::floor(c / k + 0.5)), kWidth - 1))];
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_CachedLayerThumbnail(benchmark::State& state)
{
    ThumbnailCache& cache = *scene().document->thumbnail_cache;
    if (cache.GetLayerThumbnail(scene().front, 32) == nullptr)
        std::abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.GetLayerThumbnail(scene().front, 32));
}

BENCHMARK(BM_BuildDocumentThumbnail)->Arg(32)->Arg(64)->Arg(96)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLayerThumbnail)->Arg(32)->Arg(64)->Arg(96)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestNeighbourLoop)->Arg(32)->Arg(64)->Arg(96)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedLayerThumbnail)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, [] {
        if (!start_compositing_for_benchmarks())
            return false;
        // 17 x 13 tiles a plane, five planes, and slack.
        set_tile_slot_limit(int16_t((kLayers + 3) * 221 + 64));
        return true;
    });
}
