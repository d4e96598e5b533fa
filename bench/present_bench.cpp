// Presenting a whole dirty 1280 x 1024 screen to an X server, through shared
// memory and through XPutImage, in milliseconds a frame (wall time, until the
// server has taken the pixels), beside the 16.7 ms a frame has at 60 Hz and a
// memcpy of the same frame measured in the same run.
//
// It needs an X display with a screen of at least 1280 x 1024; under a
// virtual one:  tools/with_xvfb.sh <build>/bench/present_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend/x11_backend.h"

namespace {

constexpr int16_t kWidth = 1280;
constexpr int16_t kHeight = 1024;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int64_t kFrameBytes = int64_t(kWidth) * kHeight * 4;

std::vector<uint32_t> frame()
{
    std::vector<uint32_t> pixels(size_t(kWidth) * size_t(kHeight));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    return pixels;
}

// The Time column is the milliseconds a frame; the budget stands beside it.
void report(benchmark::State& state)
{
    state.counters["budget_ms"] = kFrameBudgetMs;
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
void BM_PresentWholeScreen(benchmark::State& state)
{
    const bool shm = state.range(0) != 0;
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run under tools/with_xvfb.sh");
        return;
    }
    std::unique_ptr<OktX11Backend> x11 = OktOpenX11Backend(nullptr, shm);
    if (!x11 || x11->screen_size().h < kWidth || x11->screen_size().v < kHeight) {
        state.SkipWithError("needs an X display with a 1280 x 1024 screen");
        return;
    }
    if (x11->shm_active() != shm) {
        state.SkipWithError("the display offers no MIT-SHM (not on this machine?)");
        return;
    }
    std::vector<uint32_t> pixels = frame();
    const OktRect whole{0, 0, kHeight, kWidth};
    uint32_t n = 0;
    for (auto _ : state) {
        pixels[n++ % pixels.size()] ^= 0x00FFFFFF; // a changed frame each time
        x11->present(pixels.data(), kWidth, whole);
    }
    state.SetLabel(shm ? "MIT-SHM" : "XPutImage");
    report(state);
}
BENCHMARK(BM_PresentWholeScreen)
    ->ArgName("shm")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The limit in the same run: copying the frame's bytes once.
void BM_MemcpyOfAFrame(benchmark::State& state)
{
    const std::vector<uint32_t> source = frame();
    std::vector<uint32_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), size_t(kFrameBytes));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    report(state);
}
BENCHMARK(BM_MemcpyOfAFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
