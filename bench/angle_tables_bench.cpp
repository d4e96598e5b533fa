// The table-driven vector length and angle over a spread of vectors, one core, beside the
// floating-point square root of the same vectors. Rates are calls per second ("items_per_second").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "materials/angle_tables.h"

namespace {

struct Vectors {
    std::vector<int16_t> dx, dy;
    Vectors() : dx(4096), dy(4096)
    {
        // The fixed seed gives each run the same 4096 vectors, so rates from separate runs can be
        // compared.
        uint32_t seed = 7;
        for (size_t i = 0; i < dx.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The subtraction wraps in unsigned arithmetic and the cast brings the sign back,
            // giving -1000 to 1000. The first seed, 1025555898, yields 75 - 1000 = -925 here and
            // 978 - 1000 = -22 for dy.
            dx[i] = int16_t((seed >> 8) % 2001 - 1000);
            dy[i] = int16_t((seed >> 20) % 2001 - 1000);
        }
    }
};

const Vectors& vectors()
{
    // Built on the first call, which each benchmark makes ahead of its timed loop, so generation
    // is not measured.
    static const Vectors v;
    return v;
}

void BM_TableVectorLength(benchmark::State& state)
{
    const Vectors& v = vectors();
    int64_t sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < v.dx.size(); ++i)
            sum += table_vector_length(v.dx[i], v.dy[i]);
        // Keeps the otherwise unused sum alive, so the calls cannot be optimised away.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(v.dx.size()));
}
BENCHMARK(BM_TableVectorLength);

void BM_FixedAtan2(benchmark::State& state)
{
    const Vectors& v = vectors();
    int64_t sum = 0;
    for (auto _ : state) {
        // The y component goes first, as with std::atan2.
        for (size_t i = 0; i < v.dx.size(); ++i)
            sum += fixed_atan2(v.dy[i], v.dx[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(v.dx.size()));
}
BENCHMARK(BM_FixedAtan2);

void BM_FloatHypot(benchmark::State& state)
{
    const Vectors& v = vectors();
    double sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < v.dx.size(); ++i)
            sum += std::sqrt(double(v.dx[i]) * v.dx[i] + double(v.dy[i]) * v.dy[i]);
        benchmark::DoNotOptimize(sum);
    }
    // One iteration is a pass over all 4096 vectors, hence the multiplication.
    state.SetItemsProcessed(state.iterations() * int64_t(v.dx.size()));
}
BENCHMARK(BM_FloatHypot);

} // namespace

BENCHMARK_MAIN();
