// A hand-drawn line of 1250 samples (the most the feedback line holds: a
// wave across a 1000-pixel picture) fitted into a quick curve, beside its
// thinning alone. Limit: 2 ms a fit.
// Run on one core: taskset -c 14 build/bench/freehand_fit_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "layers/shape_floater.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shapes/vector/freehand_curve.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

// Times the whole curve fit and its thinning step on one synthetic stroke. FitScene prepares the
// resources, caches, picture and samples once, and both benchmarks share it through scene(). Each
// pass works on fresh copies of the samples, because both functions take writable arrays; that
// copying is part of the measured time.
constexpr int32_t kOne = kFixedOne;

struct FitScene {
    DocumentRecord* document = nullptr;
    std::vector<FixedPoint> points;
    std::vector<int32_t> pressures;

    FitScene()
    {
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        // The steps run left to right and stop at the first failure, leaving document null, which
        // the fit benchmark tests before it starts.
        if (OktOpenStandardResources() != kOktNoErr || !init_tile_cache() || !undo_pool_init() ||
            !init_bezier_buffer())
            return;
        init_default_shape_attributes();
        document = picture_new_default(1000, 1000, nullptr, 0x00FFFFFF, 0);
        g_front_document = document;
        for (int32_t i = 0; i < kFreehandMaxPoints; ++i) {
            // Sample 1249 lands at x = 969.24, and y stays between 180 and 820, so the whole
            // stroke lies inside the 1000 x 1000 picture.
            const double x = 20 + i * 0.76, y = 500 + 300 * std::sin(i / 60.0) + 20 * std::sin(i / 7.0);
            points.push_back({int32_t(x * kOne), int32_t(y * kOne)});
            pressures.push_back(kOne);
        }
    }
};

FitScene& scene()
{
    static FitScene instance;
    return instance;
}

void BM_FitFreehandCurve(benchmark::State& state)
{
    FitScene& s = scene();
    if (s.document == nullptr) {
        state.SkipWithError("no picture");
        return;
    }
    int32_t segments = 0;
    for (auto _ : state) {
        std::vector<FixedPoint> points = s.points;
        std::vector<int32_t> pressures = s.pressures;
        ShapeRecord* shape = fit_freehand_curve(points.data(), pressures.data(), int32_t(points.size()));
        if (shape == nullptr) {
            state.SkipWithError("the fit failed");
            return;
        }
        // The count is read while the shape still exists. The shape is then unlinked before it is
        // freed, so that no list is left pointing at it.
        segments = shape->point_count;
        list_unlink(shape);
        free_shape_floater(shape);
    }
    state.counters["points"] = segments;
}
BENCHMARK(BM_FitFreehandCurve)->Unit(benchmark::kMillisecond);

void BM_ThinFreehandPoints(benchmark::State& state)
{
    FitScene& s = scene();
    for (auto _ : state) {
        std::vector<FixedPoint> points = s.points;
        std::vector<int32_t> pressures = s.pressures;
        benchmark::DoNotOptimize(
            thin_freehand_points(points.data(), pressures.data(), int32_t(points.size())));
    }
}
BENCHMARK(BM_ThinFreehandPoints)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
