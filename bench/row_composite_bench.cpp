// The engine's row compositors on full 4000-pixel rows, beside a memcpy of
// the same row in the same run. Items are pixels, so items_per_second reads
// as pixels a second. Coverage is random (a zero or full byte now and then),
// so neither the all-empty nor the all-full shortcut of a step helps. The
// last argument chooses the AVX2 kernels (1) or the portable ones (0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "raster/engine_random.h"
#include "raster/row_composite.h"
#include "raster/vector_switch.h"

namespace {

using namespace engine_composite;

constexpr int16_t kWidth = 4000;

struct Rows {
    std::vector<uint32_t> dst = std::vector<uint32_t>(kWidth);
    std::vector<uint32_t> src = std::vector<uint32_t>(kWidth);
    std::vector<uint8_t> cov8 = std::vector<uint8_t>(kWidth);
    std::vector<int32_t> cov32 = std::vector<int32_t>(kWidth);

    Rows()
    {
        std::mt19937 rng(42);
        for (int32_t i = 0; i < kWidth; ++i) {
            dst[size_t(i)] = rng();
            src[size_t(i)] = rng();
            cov8[size_t(i)] = uint8_t(rng());
            cov32[size_t(i)] = int32_t(rng() % 0x10001);
        }
    }
};

// Chooses the kernels for one benchmark and gives the old choice back.
class Kernels {
  public:
    explicit Kernels(const benchmark::State& state) : old_(set_kernels_allow_avx2(state.range(2) != 0)) {}
    ~Kernels() { set_kernels_allow_avx2(old_); }

  private:
    bool old_;
};

template <class Fn> void run(benchmark::State& state, Fn&& fn)
{
    const Kernels kernels(state);
    Rows rows;
    for (auto _ : state) {
        fn(rows, int16_t(state.range(0)), int32_t(state.range(1)));
        benchmark::DoNotOptimize(rows.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}

void BM_Memcpy(benchmark::State& state)
{
    Rows rows;
    for (auto _ : state) {
        std::memcpy(rows.dst.data(), rows.src.data(), size_t(kWidth) * 4);
        benchmark::DoNotOptimize(rows.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}

void BM_RowCov8(benchmark::State& state)
{
    run(state, [](Rows& r, int16_t method, int32_t opacity) {
        composite_row_cov8(method, opacity, r.dst.data(), r.src.data(), r.cov8.data(), kWidth);
    });
}

void BM_RowCov32(benchmark::State& state)
{
    run(state, [](Rows& r, int16_t method, int32_t opacity) {
        composite_row_cov32(method, opacity, r.dst.data(), r.src.data(), r.cov32.data(), kWidth);
    });
}

void BM_ColorRowCov8(benchmark::State& state)
{
    run(state, [](Rows& r, int16_t method, int32_t opacity) {
        composite_color_row_cov8(method, opacity, r.dst.data(), 0x00C87814, r.cov8.data(), kWidth);
    });
}

void BM_ColorRowCov32(benchmark::State& state)
{
    run(state, [](Rows& r, int16_t method, int32_t opacity) {
        composite_color_row_cov32(method, opacity, r.dst.data(), 0x00C87814, r.cov32.data(), kWidth);
    });
}

void BM_RowTrans(benchmark::State& state)
{
    run(state, [](Rows& r, int16_t method, int32_t opacity) {
        composite_row_trans(method, opacity, r.dst.data(), r.src.data(), kWidth);
    });
}

// Method, opacity and kernels: method 0 opaque and at 0xC000, multiply and
// screen at 0xC000, each on both kernels.
void hot_methods(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"method", "opacity", "avx2"});
    for (const int64_t avx2 : {1, 0}) {
        b->Args({kNormal, kFullOpacity, avx2});
        b->Args({kNormal, 0xC000, avx2});
        b->Args({kMultiply, 0xC000, avx2});
        b->Args({kScreen, 0xC000, avx2});
    }
}

// The methods that stay portable, and the rest of the per-channel ones.
void other_methods(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"method", "opacity", "avx2"});
    for (const int64_t method : {kHlsColor, kDissolve, kHsvHue, kHsvColor, kOverlay, kSoftLight, kDifference})
        b->Args({method, 0xC000, 1});
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_RowCov8)->Apply(hot_methods);
BENCHMARK(BM_RowCov32)->Apply(hot_methods);
BENCHMARK(BM_ColorRowCov8)->Apply(hot_methods);
BENCHMARK(BM_ColorRowCov32)->Apply(hot_methods);
BENCHMARK(BM_RowTrans)->Apply(hot_methods);
BENCHMARK(BM_RowCov8)->Apply(other_methods);

} // namespace

BENCHMARK_MAIN();
