// Shape rendering, as the compositing of layers asks for it: one pass of a
// 2000 x 2000 oval composited row by row (2000 calls of one row each) beside
// the same oval composited as one block in one call, in the same run. The
// row-by-row form re-adds only the segments that reach each row, so it
// should stay within 1.5 times the block. Items are pixels of the block.
// Run on one core: taskset -c 4 build/bench/shape_render_bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "layers/shape_floater.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/vector/shape_render.h"

namespace {

constexpr int16_t kSide = 2000;
constexpr uint32_t kPaper = 0xFFFFFFFF;

struct OvalScene {
    ShapeRecord* shape = nullptr;
    std::vector<uint32_t> pixels;

    OvalScene() : pixels(size_t(kSide) * kSide, kPaper)
    {
        if (!make_shared_scan_converter() || !init_shape_tables() || !init_bezier_buffer())
            return;
        shape = alloc_shape_record();
        if (shape == nullptr || alloc_shape_points(shape, 4) != 0)
            return;
        shape->point_count = 4;
        oval_points(shape_points(shape), 0, 0, kSide * kFixedOne, kSide * kFixedOne);
        shape->flags = kFloaterFillOn; // method 0, the compositing's common case
        shape->fill_color = 0x00C04020;
        shape->fill_opacity = 0xC000;
        compute_shape_bounds(shape);
    }
    ~OvalScene() { free_shape_floater(shape); }
};

void BM_OvalRowByRow(benchmark::State& state)
{
    OvalScene scene;
    if (scene.shape == nullptr) {
        state.SkipWithError("the scene could not be made");
        return;
    }
    for (auto _ : state) {
        for (int16_t y = 0; y < kSide; ++y) {
            const OktRect area{y, 0, int16_t(y + 1), kSide};
            const OktRect origin{0, 0, 1, kSide};
            composite_shape_row(scene.shape, area, 1, scene.pixels.data() + size_t(y) * kSide, 1, kSide,
                                origin, kShapePassFill, 0, 0);
        }
        benchmark::DoNotOptimize(scene.pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_OvalRowByRow)->Unit(benchmark::kMillisecond);

void BM_OvalOneBlock(benchmark::State& state)
{
    OvalScene scene;
    if (scene.shape == nullptr) {
        state.SkipWithError("the scene could not be made");
        return;
    }
    for (auto _ : state) {
        const OktRect whole{0, 0, kSide, kSide};
        composite_shape_row(scene.shape, whole, 1, scene.pixels.data(), kSide, kSide, whole, kShapePassFill,
                            0, 0);
        benchmark::DoNotOptimize(scene.pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_OvalOneBlock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
