// bench/image_pyramid_bench.cpp: build_image_pyramid of a 4000 x 3000 image
// layer of pixels that differ everywhere (seven levels, down to 63 x 47),
// beside a memcpy of the layer's bytes in one flat buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/image_pyramid.h"
#include "raster/picture.h"

namespace {

constexpr int16_t kWidth = 4000, kHeight = 3000;
constexpr int64_t kBytes = int64_t(kWidth) * kHeight * 4;

FloaterRecord* source_layer()
{
    static FloaterRecord* layer = [] {
        FloaterRecord* made = layer_new_image(kHeight, kWidth, 0);
        if (made == nullptr)
            std::abort();
        bench_planes::fill_plane(&made->color_plane, 5, kWidth, kHeight);
        return made;
    }();
    return layer;
}

void BM_BuildImagePyramid(benchmark::State& state)
{
    FloaterRecord* source = source_layer();
    for (auto _ : state) {
        source->ref_count = 2; // the pyramid gives back its hold, the layer stays
        ImagePyramid* pyramid = build_image_pyramid(source);
        if (pyramid == nullptr || pyramid->count != 7)
            std::abort();
        state.PauseTiming();
        release_image_pyramid(pyramid);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_MemcpyLayerBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kBytes), 1), to(size_t(kBytes), 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size_t(kBytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_BuildImagePyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyLayerBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 3);
}
