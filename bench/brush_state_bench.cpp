// Making a variant current, as a selection does after it has replaced the
// current variant: the parameter values and fixed copies, the paint
// procedures, the dab engine (prepared for the variant), the caution and
// method controls and the refresh of every brush control, without building a
// static dab. One benchmark per dab type: the round dab (type 0) and each
// engine's dab types 4 to 22, all at radius 20 with the opacity method, each
// pass first copying the variant in whole as a selection does. The counter
// gives variants made current per second.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/brush_bench_canvas.h"
#include "brush/brush_state.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"

namespace {

constexpr int16_t kCanvasSide = 512;

BrushVariant bench_variant(int32_t dab_type)
{
    BrushVariant v;
    v.dab_type = dab_type;
    v.pen_type = kMethodOpacity;
    v.profile = kProfileCubic;
    v.radius = 20.0f;
    v.min_radius_fraction = 0.5f;
    v.radius_log = 1.1f;
    v.thinness = 1.0f;
    v.opacity = 1.0f;
    v.resat = 1.0f;
    v.spread = 0.5f;
    v.flow = 16.0f;
    v.min_flow = 1.0f;
    v.feature_size = 2.0f;
    v.advance = 0.25f;
    v.min_advance = 1.0f;
    v.njitter = 10;
    v.volume = 1.0f;
    v.bristle_fraction = 0.5f;
    v.wetness = 100.0f;
    for (uint8_t BrushVariant::*animator :
         {&BrushVariant::radius_animator, &BrushVariant::angle_animator, &BrushVariant::feature_size_animator,
          &BrushVariant::flow_animator, &BrushVariant::jitter_animator, &BrushVariant::opacity_animator,
          &BrushVariant::grain_animator, &BrushVariant::graduation_animator, &BrushVariant::bleed_animator,
          &BrushVariant::resat_animator, &BrushVariant::depth_animator, &BrushVariant::volume_animator})
        v.*animator = kExpressionNone;
    return v;
}

bool started()
{
    static const bool ok = set_up_brush_canvas(kCanvasSide, kCanvasSide) != nullptr && brush_state_init();
    return ok;
}

void BM_MakeVariantCurrent(benchmark::State& state)
{
    if (!started()) {
        state.SkipWithError("the brush state could not be started");
        return;
    }
    const BrushVariant variant = bench_variant(int32_t(state.range(0)));
    for (auto _ : state) {
        current_variant = variant;
        refresh_brush_controls();
        benchmark::DoNotOptimize(brush_fixed_parameters.radius_ln);
    }
    state.counters["variants/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_MakeVariantCurrent)
    ->Arg(0)
    ->DenseRange(kFirstEngineDabType, kLastEngineDabType)
    ->ArgName("dab_type");
BENCHMARK_MAIN();
