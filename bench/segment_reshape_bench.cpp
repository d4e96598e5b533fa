// One step of a curve drag: solve_segment_handles over 1024 varied segments
// and pointer displacements, each family of its cases apart (both handles
// free: the 2 x 2 system; one handle on its anchor: the cubic for the new
// parameter; parallel handles: the length change), items are steps. The
// limit is 5 M steps a second; beside it, the same segments' points at t
// evaluated in doubles, the least work any step does. Run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <vector>

#include "shapes/vector/segment_reshape.h"

namespace {

struct Step {
    FixedPoint p0, c1, c2, p3, delta;
    int32_t t;
};

enum class Family { Free, OnAnchor, Parallel };

std::vector<Step> steps(Family family)
{
    std::vector<Step> out;
    uint32_t seed = 12345;
    const auto next = [&seed](int32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return int32_t((seed >> 8) % uint32_t(range)) - range / 2;
    };
    for (int i = 0; i < 1024; ++i) {
        Step s;
        s.p0 = {next(200) << 16, next(200) << 16};
        s.p3 = {s.p0.x + ((100 + next(50)) << 16), s.p0.y + (next(40) << 16)};
        s.c1 = {s.p0.x + ((20 + next(20)) << 16), s.p0.y - ((40 + next(30)) << 16)};
        s.c2 = {s.p3.x - ((10 + next(10)) << 16), s.p3.y + ((30 + next(30)) << 16)};
        if (family == Family::OnAnchor)
            s.c1 = s.p0;
        if (family == Family::Parallel)
            s.c2 = {s.p3.x - (s.c1.x - s.p0.x), s.p3.y + (s.c1.y - s.p0.y)};
        s.t = 0x2000 + (int32_t(seed) & 0xBFFF);
        s.delta = {next(16) << 15, next(16) << 15};
        out.push_back(s);
    }
    return out;
}

void run_solver(benchmark::State& state, Family family)
{
    const std::vector<Step> cases = steps(family);
    int64_t solved = 0;
    for (auto _ : state) {
        for (const Step& s : cases) {
            FixedPoint c1{}, c2{};
            solved += solve_segment_handles(s.p0, s.c1, s.c2, s.p3, s.t, s.delta, &c1, &c2) ? 1 : 0;
            benchmark::DoNotOptimize(c1);
            benchmark::DoNotOptimize(c2);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(cases.size()));
    state.counters["solved"] = double(solved) / double(state.iterations() * int64_t(cases.size()));
}

void BM_SolveSegmentHandles_BothFree(benchmark::State& state)
{
    run_solver(state, Family::Free);
}
BENCHMARK(BM_SolveSegmentHandles_BothFree);

void BM_SolveSegmentHandles_OneOnItsAnchor(benchmark::State& state)
{
    run_solver(state, Family::OnAnchor);
}
BENCHMARK(BM_SolveSegmentHandles_OneOnItsAnchor);

void BM_SolveSegmentHandles_Parallel(benchmark::State& state)
{
    run_solver(state, Family::Parallel);
}
BENCHMARK(BM_SolveSegmentHandles_Parallel);

// The limit's reference: the curve point at t of the same segments, in doubles.
void BM_CurvePointInDoubles(benchmark::State& state)
{
    const std::vector<Step> cases = steps(Family::Free);
    for (auto _ : state) {
        for (const Step& s : cases) {
            const double t = s.t / 65536.0, u = 1 - t;
            const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
            double x = a * s.p0.x + b * s.c1.x + c * s.c2.x + d * s.p3.x;
            double y = a * s.p0.y + b * s.c1.y + c * s.c2.y + d * s.p3.y;
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(cases.size()));
}
BENCHMARK(BM_CurvePointInDoubles);

} // namespace

BENCHMARK_MAIN();
