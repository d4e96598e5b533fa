// bench/row_bench_rows.h: what the row deposit benchmarks share: a dab's
// rows of a given length and the loop that runs one row routine over them on
// the canvas in mask mode 1, with the AVX2 kernels (second argument 1, where
// the processor has them) or the portable ones (0). Rates are pixels per
// second ("items_per_second").
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "brush/stroke_state.h"
#include "raster/picture.h"
#include "raster/vector_switch.h"

struct BenchRows {
    std::vector<uint32_t> dest;
    std::vector<uint8_t> coverage, grain;
    std::vector<float> water;
};

// A dab's row: coverage 255 over the middle 80%, a ramp to 0 at each end.
// The destination pixels are random under dest_mask.
inline BenchRows bench_rows_of(int32_t count, uint32_t dest_mask = 0xFFFFFFFF)
{
    const size_t n = size_t(count);
    BenchRows rows{std::vector<uint32_t>(n), std::vector<uint8_t>(n), std::vector<uint8_t>(n),
                   std::vector<float>(n, 0.0f)};
    uint32_t seed = 12345;
    const int32_t edge = count / 10;
    for (int32_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        rows.dest[size_t(i)] = (seed >> 8) & dest_mask;
        rows.grain[size_t(i)] = uint8_t(seed >> 24);
        const int32_t in = std::min(i + 1, count - i);
        rows.coverage[size_t(i)] = in > edge ? 255 : uint8_t(255 * in / (edge + 1));
    }
    return rows;
}

inline void report_row_pixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Runs routine over a row of state.range(0) pixels with the given paint record.
inline void run_row_routine(benchmark::State& state, int32_t (*routine)(DepositRow*, DabPaintRecord*),
                            DabPaintRecord paint, uint32_t dest_mask = 0xFFFFFFFF)
{
    const bool avx2 = state.range(1) != 0;
    if (avx2 && !cpu_has_avx2()) {
        state.SkipWithError("the processor has no AVX2");
        return;
    }
    const bool saved = set_kernels_allow_avx2(avx2);
    DocumentRecord document;
    stroke_document = &document;
    stroke_target_layer = &document;
    BenchRows rows = bench_rows_of(int32_t(state.range(0)), dest_mask);
    DepositRow row{};
    row.mode = 1;
    row.count = int16_t(state.range(0));
    row.destination = rows.dest.data();
    row.coverage = rows.coverage.data();
    row.grain = rows.grain.data();
    row.float_row = rows.water.data();
    for (auto _ : state) {
        routine(&row, &paint);
        benchmark::DoNotOptimize(rows.dest.data());
        benchmark::ClobberMemory();
    }
    report_row_pixels(state);
    set_kernels_allow_avx2(saved);
    stroke_document = nullptr;
    stroke_target_layer = nullptr;
}
