// bench/rotated_placement_bench.cpp: the rotated placement of the image hose.
// A 256 x 256 item turned by 0x1555 (30 degrees) at scale 0.7 into a layer,
// in items per second; and a 2048 x 2048 picture placed the same way over a
// 2048 x 2048 layer, in megapixels of the placed area a second, beside a
// memcpy of the layer's pixels and ImageMagick's convert doing
// `-filter Triangle -distort ScaleRotateTranslate "0.7 30"` on the same
// picture (MAGICK_THREAD_LIMIT=1, net of reading and writing: the command
// without the distortion is taken away).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_paint_scene.h"
#include "bench/tile_cache_bench_main.h"
#include "brush/brush_state.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "effects/rotated_placement.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

constexpr int32_t kAngle = 0x1555; // 30 degrees
constexpr int32_t kScale = 45875;  // 0.7

void prepare_painting()
{
    dab_paint_record.opacity16 = 0xFFFF;
    dab_paint_record.opacity257 = 257;
    dab_paint_record.grain16 = 0xFFFF;
    dab_paint_record.mask_mode = 1;
    dab_paint_record.layer_transparency = 0;
    current_variant.grain_animator = kExpressionNone;
    current_variant.opacity_animator = kExpressionNone;
    stroke_undo_snapshot = 0;
}

// The placed area of a side x side item at the benchmark's scale.
double placed_pixels(int32_t side)
{
    const double s = side * kScale / 65536.0;
    return s * s;
}

void place(benchmark::State& state, int16_t side, int16_t target_side)
{
    prepare_painting();
    DocumentRecord* source = make_paint_scene(side, side, 0, 0);
    DocumentRecord* target = picture_new_default(target_side, target_side, nullptr, 0x00FFFFFF, 0);
    if (target == nullptr)
        std::abort();
    const OktRect cell{0, 0, side, side};
    const int32_t centre = side / 2 * 65536 + 0x8000, at = target_side / 2 * 65536;
    for (auto _ : state) {
        rotated_placement.Render(target, source, cell, at, at, centre, centre, kScale, kAngle, true, 0);
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] = benchmark::Counter(double(state.iterations()) * placed_pixels(side) / 1e6,
                                                 benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations());
    picture_release(target);
    picture_release(source);
}

void BM_RotatedPlacementItem(benchmark::State& state)
{
    place(state, 256, 512);
}

void BM_RotatedPlacementPicture(benchmark::State& state)
{
    place(state, 2048, 2048);
}

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, int64_t(2048) * 2048);
}

// convert's distortion of the same picture, net of its read and write.
void BM_ConvertDistort(benchmark::State& state)
{
    const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    const std::string file = folder + "/rotated_placement_bench.rgb";
    const std::vector<uint8_t> rgb = paint_scene_rgb(2048, 2048);
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
    }
    const std::string read = "MAGICK_THREAD_LIMIT=1 convert -size 2048x2048 -depth 8 rgb:'" + file + "' ";
    const double base = least_seconds(read + "null:");
    double net = 0.0;
    for (auto _ : state) {
        const double t =
            least_seconds(read + "-filter Triangle -distort ScaleRotateTranslate \"0.7 30\" null:");
        if (t < 0 || base < 0) {
            state.SkipWithError("missing: ImageMagick's convert is not installed (not a failure)");
            break;
        }
        net = t - base;
        state.SetIterationTime(net > 0 ? net : 1e-9);
    }
    state.counters["Mpx/s"] = benchmark::Counter(net > 0 ? placed_pixels(2048) / net / 1e6 : 0.0);
    std::remove(file.c_str());
}

} // namespace

BENCHMARK(BM_RotatedPlacementItem)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotatedPlacementPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertDistort)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 3);
}
