// bench/bench_anchors.h: the anchors several benchmarks measure themselves
// against in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_anchors {

// A memcpy of a plane of `pixels` 32-bit elements: the floor for any pass
// that reads and writes every element once.
inline void plane_memcpy(benchmark::State& state, int64_t pixels)
{
    std::vector<uint32_t> from(static_cast<size_t>(pixels), 0x12345678u);
    std::vector<uint32_t> to(static_cast<size_t>(pixels));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), sizeof(uint32_t) * from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

} // namespace bench_anchors
