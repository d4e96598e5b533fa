// The resized copy of a 2000 x 1500 image floater of a 4000 x 3000 document
// at 50 % and at 200 % (resize_image_floater: the new layer, the row
// resampler over the tiled planes, the bounds), beside the row resampler
// alone: over the same planes and callbacks into a fresh layer, and between
// two plain arrays of the same sizes. Items are destination
// pixels; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/scale_floater.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "raster/resize_image.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kDocumentWidth = 4000, kDocumentHeight = 3000;
constexpr int16_t kFloaterWidth = 2000, kFloaterHeight = 1500;

double factor_of(const benchmark::State& state)
{
    return double(state.range(0)) / 100.0;
}

int64_t destination_pixels(double f)
{
    return int64_t(kFloaterWidth * f + 0.5) * int64_t(kFloaterHeight * f + 0.5);
}

struct ArrayRows {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t row = 0;
};

void read_array_row(void* context, uint32_t* out)
{
    auto& a = *static_cast<ArrayRows*>(context);
    std::memcpy(out, a.pixels.data() + size_t(a.row) * size_t(a.width), size_t(a.width) * 4);
    ++a.row;
}

int16_t write_array_row(void* context, const uint32_t* row)
{
    auto& a = *static_cast<ArrayRows*>(context);
    std::memcpy(a.pixels.data() + size_t(a.row) * size_t(a.width), row, size_t(a.width) * 4);
    ++a.row;
    return 0;
}

// One cubic pass of the floater's rows into h x w, as resize_image_floater
// asks for it; any other outcome ends the run.
void resample_floater_rows(int16_t h, int16_t w, ResampleSource source, void* source_context,
                           ResampleSink sink, void* sink_context)
{
    ResampleRequest request;
    request.cubic = 1;
    request.source_height = kFloaterHeight;
    request.source_width = kFloaterWidth;
    request.destination_height = h;
    request.destination_width = w;
    request.source = source;
    request.source_context = source_context;
    request.sink = sink;
    request.sink_context = sink_context;
    if (resample_rows(request) != kResampleDone)
        std::abort();
}

// The resampler alone: packed pixels, cubic, array to array.
void BM_ResampleRowsAlone(benchmark::State& state)
{
    const double f = factor_of(state);
    const int16_t w = int16_t(kFloaterWidth * f + 0.5), h = int16_t(kFloaterHeight * f + 0.5);
    ArrayRows source, sink;
    source.width = kFloaterWidth;
    source.pixels.resize(size_t(kFloaterWidth) * kFloaterHeight);
    for (int32_t y = 0; y < kFloaterHeight; ++y)
        for (int32_t x = 0; x < kFloaterWidth; ++x)
            source.pixels[size_t(y) * kFloaterWidth + size_t(x)] = bench_planes::pixel(7, y, x) & 0x00FFFFFFu;
    sink.width = w;
    sink.pixels.resize(size_t(w) * size_t(h));
    for (auto _ : state) {
        source.row = 0;
        sink.row = 0;
        resample_floater_rows(h, w, read_array_row, &source, write_array_row, &sink);
        benchmark::DoNotOptimize(sink.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * destination_pixels(f));
}

// The resampler alone over the same tiled planes and row callbacks that
// resize_image_floater uses, into a fresh layer made outside the timing.
void BM_ResampleRowsPlanes(benchmark::State& state)
{
    const double f = factor_of(state);
    DocumentRecord* document = bench_planes::filled_document(kDocumentWidth, kDocumentHeight, 3);
    g_front_document = document;
    FloaterRecord* floater = bench_planes::add_floater(document, 7, kFloaterWidth, kFloaterHeight, 0xFFFF);
    const int16_t w = int16_t(kFloaterWidth * f + 0.5), h = int16_t(kFloaterHeight * f + 0.5);
    const OktRect rect{int16_t(1500 - h / 2), int16_t(2000 - w / 2), int16_t(1500 - h / 2 + h),
                       int16_t(2000 - w / 2 + w)};
    for (auto _ : state) {
        state.PauseTiming();
        FloaterRecord* made = layer_new_for_rect(document, rect, 0xFF000000u);
        if (made == nullptr)
            std::abort();
        state.ResumeTiming();
        ResizeRowContext source;
        source.grid = &floater->color_plane;
        source.rows = kFloaterHeight;
        source.width = kFloaterWidth;
        ResizeRowContext sink;
        sink.grid = &made->color_plane;
        sink.rows = h;
        sink.width = w;
        sink.first_column = int16_t(rect.left - made->h);
        sink.first_row = int16_t(rect.top - made->v);
        resample_floater_rows(h, w, resize_read_plane_row, &source, resize_write_plane_row, &sink);
        state.PauseTiming();
        release_floater(made);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * destination_pixels(f));
    g_front_document = nullptr;
    picture_release(document);
}

void BM_ResizeImageFloater(benchmark::State& state)
{
    const double f = factor_of(state);
    DocumentRecord* document = bench_planes::filled_document(kDocumentWidth, kDocumentHeight, 3);
    g_front_document = document;
    FloaterRecord* floater = bench_planes::add_floater(document, 7, kFloaterWidth, kFloaterHeight, 0xFFFF);
    floater->h = 1000;
    floater->v = 750;
    floater->bounds = OktRect{750, 1000, 750 + kFloaterHeight, 1000 + kFloaterWidth};
    for (auto _ : state) {
        FloaterRecord* made = resize_image_floater(floater, f, f);
        if (made == nullptr)
            std::abort();
        benchmark::DoNotOptimize(made);
        release_floater(made);
    }
    state.SetItemsProcessed(state.iterations() * destination_pixels(f));
    g_front_document = nullptr;
    picture_release(document);
}

BENCHMARK(BM_ResampleRowsAlone)->ArgName("percent")->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleRowsPlanes)->ArgName("percent")->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeImageFloater)->ArgName("percent")->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 4);
}
