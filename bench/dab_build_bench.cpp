// Building the dab table of a round variant with a range of sizes and
// angles, at radius 10, 40 and 100, in milliseconds per build (goal: under
// 50 ms). Beside it, in the same run: a memset of the bytes the table holds,
// and the simplest correct loop (a square root and the profile's polynomial
// per pixel) over the same pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "platform/okt_backend.h"
#include "raster/vector_switch.h"
#include "toolkit/user_abort.h"

namespace {

// The variant built: a Cubic round dab squeezed to 0.5, from half its
// radius in steps of 1.1 (8 sizes), over 45 degrees in steps of 5 (10 angles).
BrushVariant round_variant(float radius)
{
    BrushVariant v;
    v.dab_type = kDabCircular;
    v.radius = radius;
    v.min_radius_fraction = 0.5f;
    v.radius_log = 1.1f;
    v.base_angle = 0;
    v.delta_angle = float(std::numbers::pi / 4);
    v.min_angle = float(std::numbers::pi / 36);
    v.thinness = 0.5f;
    v.profile = kProfileCubic;
    return v;
}

void set_up_once()
{
    static const bool done = [] {
        OktSetBackend(OktMakeHeadlessBackend());
        set_alerts_silent(true);
        return true;
    }();
    (void)done;
}

// The bytes the table holds: every mask with its header, and the entries.
int64_t table_bytes(const BrushVariant& v)
{
    return estimate_dab_table_bytes(v);
}

// Second argument: 1 with the vector kernels where the processor has them, 0 without.
void BM_BuildRoundDab(benchmark::State& state)
{
    set_up_once();
    const bool was_allowed = set_kernels_allow_avx2(state.range(1) != 0);
    current_variant.Copy(round_variant(float(state.range(0))));
    for (auto _ : state) {
        built_variant = BrushVariant{};
        if (build_current_dab(false) != kDabBuildDone)
            state.SkipWithError("the build failed");
    }
    state.counters["sets"] = current_dab_table.set_count;
    state.SetBytesProcessed(state.iterations() * table_bytes(current_variant));
    free_dab_table();
    (void)set_kernels_allow_avx2(was_allowed);
}
BENCHMARK(BM_BuildRoundDab)
    ->ArgsProduct({{10, 40, 100}, {0, 1}})
    ->ArgNames({"radius", "vector"})
    ->Unit(benchmark::kMillisecond);

void BM_MemsetSameBytes(benchmark::State& state)
{
    const int64_t bytes = table_bytes(round_variant(float(state.range(0))));
    std::vector<uint8_t> table(static_cast<size_t>(bytes));
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(table.data(), ++value, table.size());
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MemsetSameBytes)->Arg(10)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

// Every mask of the build drawn with doubles: rotate, squeeze, a square root
// and the Cubic curve per pixel.
void BM_SimplestLoop(benchmark::State& state)
{
    const BrushVariant v = round_variant(float(state.range(0)));
    const DabSizeSteps sizes = dab_size_steps(v);
    const DabAngleSteps angles = dab_angle_steps(v);
    std::vector<uint8_t> mask;
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels = 0;
        for (int32_t a = 0; a < angles.count; ++a) {
            const double theta = (angles.first + a * angles.step) / 65536.0;
            const double c = std::cos(theta), s = std::sin(theta);
            double size = sizes.first / 65536.0;
            for (int32_t k = 0; k < sizes.count; ++k, size *= sizes.factor / 65536.0) {
                const int32_t phases = dab_phases(int32_t(size * 65536), kDabCircular);
                const int32_t half = int32_t(size) + 2, side = 2 * half;
                mask.resize(size_t(side * side));
                for (int32_t p = 0; p < phases * phases; ++p) {
                    const double ox = (p % phases) / double(phases), oy = (p / phases) / double(phases);
                    for (int32_t y = 0; y < side; ++y)
                        for (int32_t x = 0; x < side; ++x) {
                            const double px = (x - half - ox) / size, py = (y - half - oy) / size;
                            const double u = c * px - s * py, w = (s * px + c * py) / 0.5;
                            const double t = std::sqrt(u * u + w * w);
                            mask[size_t(y * side + x)] =
                                t >= 1 ? 0 : uint8_t((2 * t * t * t - 3 * t * t + 1) * 255 + 0.5);
                        }
                    benchmark::DoNotOptimize(mask.data());
                    pixels += int64_t(side) * side;
                }
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_SimplestLoop)->Arg(10)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
