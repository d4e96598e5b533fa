// Water-colour diffusion on one core over a 4000 x 3000 layer whose every
// pixel holds water and pigment, on a 512 x 512 paper: each pass of a step
// (settling, the wet-area scan, the 16- and the 8-direction flow) in pixels
// per second beside a plain 3 x 3 stencil over the same float plane read and
// written through the same rows, then whole steps over the wet layer (limits:
// 300 ms with 8 directions, 500 ms with 16) and over a 512 x 512 wet area
// (limit: 8 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/tile_cache_bench_main.h"
#include "brush/variant_record.h"
#include "materials/paper_grain.h"
#include "media/watercolor_diffusion.h"
#include "media/watercolor_layer.h"
#include "platform/okt_memory.h"
#include "raster/engine_random.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int16_t kArea = 512;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

uint32_t noise(uint32_t seed, int32_t y, int32_t x)
{
    const uint32_t h = (uint32_t(y) * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA6Bu) + seed * 0xC2B2AE35u;
    return h ^ (h >> 15);
}

void install_paper()
{
    constexpr uint16_t size = 512;
    const size_t bytes = kPaperHeaderSize + size_t(size) * size;
    OktHandle h = OktNewHandle(int32_t(bytes));
    PaperHeader header;
    header.width = header.rows = size;
    write_paper_header(header, reinterpret_cast<uint8_t*>(*h), true);
    for (size_t i = kPaperHeaderSize; i < bytes; ++i)
        (*h)[i] = char(noise(3, int32_t(i / size), int32_t(i % size)) >> 24);
    install_paper_resource(h, false);
}

// Slow evaporation and settling, so the layer stays wet however many steps
// run, yet every part of the settling works.
void set_variant(uint8_t accurate)
{
    BrushVariant& v = current_variant;
    v.pickup = 0.01f;
    v.dry_rate = 0.0001f;
    v.evaporation_threshold = 0.0f;
    v.grain_soak_in = 0.5f;
    v.diffusion_amount = 0.3f;
    v.capillary_factor = 0.01f;
    v.diffuse_direction = 0.7f;
    v.diffuse_direction_amount = 0.05f;
    v.diffuse_accurate = accurate;
}

struct WetLayer {
    WaterColorLayer* layer = nullptr;
    TileGrid stencil_out; // the stencil's float results

    WetLayer()
    {
        FloaterRecord* f = layer_new_image(kHeight, kWidth, 0xFFFFFFFF);
        if (f == nullptr ||
            !tile_grid_init(&f->second_plane, f, kWidth, kHeight, 0, kElementFloat, 1, 0, 0) ||
            !tile_grid_init(&f->third_plane, f, kWidth, kHeight, 0, kElementRgb10, 1, 0, 0) ||
            !tile_grid_init(&f->fourth_plane, f, kWidth, kHeight, 0, kElementRgb10, 1, 0, 0) ||
            !tile_grid_init(&stencil_out, nullptr, kWidth, kHeight, 0, kElementFloat, 1, 0, 0))
            std::abort();
        f->type = kFloaterWaterColor;
        layer = static_cast<WaterColorLayer*>(f);
        fill(OktRect{0, 0, kHeight, kWidth});
    }
    ~WetLayer() { picture_release(layer); }

    // Water 0.2 .. 1.2 and pigment of every density inside `r`.
    void fill(const OktRect& r)
    {
        const auto n = int16_t(r.right - r.left);
        const size_t length = size_t(n);
        std::vector<uint32_t> water(length), dry(length), wet(length);
        for (int16_t y = r.top; y < r.bottom; ++y) {
            for (int16_t i = 0; i < n; ++i) {
                const uint32_t h = noise(1, y, r.left + i);
                const float w = 0.2f + float(h & 0xFFFF) * (1.0f / 65536.0f);
                std::memcpy(&water[size_t(i)], &w, 4);
                dry[size_t(i)] = pack_pigment10(int32_t(h >> 22), int32_t((h >> 12) & 0x1FF), 0);
                wet[size_t(i)] = pack_pigment10(int32_t((h >> 4) & 0x3FF), 0, int32_t(h >> 23));
            }
            if (!tile_grid_put_row(&layer->second_plane, y, r.left, n, water.data()) ||
                !tile_grid_put_row(&layer->third_plane, y, r.left, n, dry.data()) ||
                !tile_grid_put_row(&layer->fourth_plane, y, r.left, n, wet.data()))
                std::abort();
        }
    }
    void wet_all()
    {
        layer->water_color_wet_rect = OktRect{0, 0, kHeight, kWidth};
        layer->water_color_dry = 0;
    }
};

WetLayer& wet_layer()
{
    static WetLayer shared;
    return shared;
}

void prepare(uint8_t accurate)
{
    set_variant(accurate);
    g_engineRandomState = 4711;
    g_engineRandomSeeded = 1;
}

// The reference: each output element the mean of the 3 x 3 around it, rows
// read from and written to tiled float planes as the passes do.
void BM_Stencil3x3(benchmark::State& state)
{
    WetLayer& w = wet_layer();
    std::vector<float> rows[3];
    for (auto& r : rows)
        r.assign(size_t(kWidth) + 2, 0.0f);
    std::vector<float> out(static_cast<size_t>(kWidth));
    const auto read = [&](std::vector<float>& r, int16_t y) {
        if (y < 0 || y >= kHeight)
            std::fill(r.begin(), r.end(), 0.0f);
        else
            (void)tile_grid_get_row(&w.layer->second_plane, y, 0, kWidth, reinterpret_cast<uint32_t*>(&r[1]));
    };
    for (auto _ : state) {
        std::vector<float>* up = &rows[0];
        std::vector<float>* mid = &rows[1];
        std::vector<float>* down = &rows[2];
        read(*up, -1);
        read(*mid, 0);
        for (int16_t y = 0; y < kHeight; ++y) {
            read(*down, int16_t(y + 1));
            const float* a = up->data();
            const float* b = mid->data();
            const float* c = down->data();
            for (int32_t x = 0; x < kWidth; ++x)
                out[size_t(x)] =
                    (a[x] + a[x + 1] + a[x + 2] + b[x] + b[x + 1] + b[x + 2] + c[x] + c[x + 1] + c[x + 2]) *
                    (1.0f / 9.0f);
            (void)tile_grid_put_row(&w.stencil_out, y, 0, kWidth,
                                    reinterpret_cast<const uint32_t*>(out.data()));
            std::vector<float>* spent = up;
            up = mid;
            mid = down;
            down = spent;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Stencil3x3)->Unit(benchmark::kMillisecond);

void BM_Settle(benchmark::State& state)
{
    WetLayer& w = wet_layer();
    prepare(0);
    for (auto _ : state) {
        w.wet_all();
        watercolor_settle_pigment(w.layer);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Settle)->Unit(benchmark::kMillisecond);

void BM_Scan(benchmark::State& state)
{
    WetLayer& w = wet_layer();
    for (auto _ : state) {
        w.wet_all();
        watercolor_update_wet_area(w.layer);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_Diffuse16(benchmark::State& state)
{
    WetLayer& w = wet_layer();
    prepare(0);
    for (auto _ : state) {
        w.wet_all();
        watercolor_diffuse_16(w.layer);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Diffuse16)->Unit(benchmark::kMillisecond);

void BM_Diffuse8(benchmark::State& state)
{
    WetLayer& w = wet_layer();
    prepare(1);
    for (auto _ : state) {
        w.wet_all();
        watercolor_diffuse_8(w.layer);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Diffuse8)->Unit(benchmark::kMillisecond);

// A whole step over the wet layer; state.range(0) is the accurate flag.
void BM_StepWholeLayer(benchmark::State& state)
{
    WetLayer& w = wet_layer();
    prepare(uint8_t(state.range(0)));
    OktRect out;
    for (auto _ : state) {
        w.wet_all();
        benchmark::DoNotOptimize(watercolor_diffuse_step(w.layer, &out));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetLabel(state.range(0) ? "8 directions, limit 300 ms" : "16 directions, limit 500 ms");
}
BENCHMARK(BM_StepWholeLayer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A step whose wet area is a 512 x 512 block of the big layer, as in a
// stroke display; state.range(0) is the accurate flag.
void BM_Step512(benchmark::State& state)
{
    WetLayer& w = wet_layer();
    prepare(uint8_t(state.range(0)));
    const OktRect block{1000, 1500, 1000 + kArea, 1500 + kArea};
    OktRect out;
    for (auto _ : state) {
        w.layer->water_color_wet_rect = block;
        w.layer->water_color_dry = 0;
        benchmark::DoNotOptimize(watercolor_diffuse_step(w.layer, &out));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kArea) * kArea);
    state.SetLabel(state.range(0) ? "8 directions, limit 8 ms" : "16 directions, limit 8 ms");
}
BENCHMARK(BM_Step512)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    set_alerts_silent(true);
    install_paper();
    // Four planes of the layer, the stencil's output and room to spare.
    return run_whole_plane_benchmarks(argc, argv, 6);
}
