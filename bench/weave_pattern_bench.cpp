// Weave pattern texts through getpat (reset, alphabet, evaluation and the
// copy handed back): "1-8 -> 400", and "1-0", a walk down that runs to the
// 1,020-symbol limit. Beside each, the simplest loop that writes the same
// symbols into a new block. The limit: each evaluation under 50 us.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "materials/weave_pattern.h"
#include "platform/okt_memory.h"

namespace {

void evaluate(benchmark::State& state, const char* text, size_t want)
{
    size_t length = 0;
    for (auto _ : state) {
        pat_reset();
        pat_set_alphabet(kPatThreadAlphabet);
        char* result = getpat(text);
        benchmark::DoNotOptimize(result);
        length = result ? std::strlen(result) : 0;
        OktDisposePtr(result);
    }
    if (length != want)
        state.SkipWithError("the text did not give its symbols");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(want));
}

// The same symbols from a plain loop over the cycle.
void plain_cycle(benchmark::State& state, const char* cycle, size_t first, size_t want)
{
    const size_t period = std::strlen(cycle);
    for (auto _ : state) {
        char* out = OktNewPtr(int32_t(want + 1));
        for (size_t i = 0; i < want; ++i)
            out[i] = cycle[(first + i) % period];
        out[want] = 0;
        benchmark::DoNotOptimize(out);
        OktDisposePtr(out);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(want));
}

void BM_Getpat_RangeExtend400(benchmark::State& state)
{
    evaluate(state, "1-8 -> 400", 400);
}
void BM_Plain_RangeExtend400(benchmark::State& state)
{
    plain_cycle(state, "12345678", 0, 400);
}
// "1" and then 8 7 6 ... 1 over and over.
void BM_Getpat_Walk1020(benchmark::State& state)
{
    evaluate(state, "1-0", size_t(kPatResultMax));
}
void BM_Plain_Walk1020(benchmark::State& state)
{
    plain_cycle(state, "18765432", 0, size_t(kPatResultMax));
}

} // namespace

BENCHMARK(BM_Getpat_RangeExtend400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_RangeExtend400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Getpat_Walk1020)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_Walk1020)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
