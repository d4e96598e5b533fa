// bench/image_hose_bench.cpp: one direct image-hose dab of a 128 x 128 item
// into the canvas (item selection, placement, undo tile check, reading the
// item and canvas rows, compositing and writing them back), beside the plain
// normal row blender over the same 128 rows of 128 pixels held in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "media/image_hose.h"
#include "media/nozzle.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"

namespace {

constexpr int16_t kItem = 128;
constexpr int16_t kCanvas = 512;
constexpr int64_t kItemPixels = int64_t(kItem) * kItem;

// A nozzle of one 128 x 128 item over a 512 x 512 canvas, the stroke's
// paint record at full opacity without grain.
struct HoseBench {
    DocumentRecord* canvas = nullptr;

    HoseBench()
    {
        canvas = bench_planes::filled_document(kCanvas, kCanvas, 1);
        DocumentRecord* nozzle = bench_planes::filled_document(kItem, kItem, 2);
        const std::string text = "image hose 1 items (height 128, width 128)";
        std::vector<uint8_t> note{uint8_t(text.size())};
        note.insert(note.end(), text.begin(), text.end());
        if (!parse_nozzle_description(note.data(), nozzle))
            std::abort();
        hose_nozzle.picture = nozzle;
        if (!nozzle_grow_row_buffers(kItem))
            std::abort();
        dab_paint_record.opacity16 = 0xFFFF;
        dab_paint_record.opacity257 = 257;
        dab_paint_record.grain16 = 0xFFFF;
        dab_paint_record.mask_mode = 1;
        current_variant.grain_animator = kExpressionNone;
        current_variant.opacity_animator = kExpressionNone;
        stroke_document = canvas;
        stroke_undo_snapshot = 0;
    }
    ~HoseBench()
    {
        stroke_document = nullptr;
        nozzle_forget_current();
        picture_release(canvas);
    }
};

void BM_HoseDabDirect(benchmark::State& state)
{
    HoseBench bench;
    const FixedPoint centre{256 << 16, 256 << 16};
    for (auto _ : state) {
        OktRect touched;
        if (!hose_paint_dab(bench.canvas, centre, 0, 0, 0, 0, 0x10000, &touched, 1))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItemPixels);
}

void BM_NormalRowBlender(benchmark::State& state)
{
    constexpr auto kCount = size_t(kItemPixels);
    std::vector<uint32_t> item(kCount), target(kCount);
    for (int32_t i = 0; i < kItemPixels; ++i) {
        item[size_t(i)] = bench_planes::pixel(2, i / kItem, i % kItem) & 0x00FFFFFF;
        target[size_t(i)] = bench_planes::pixel(1, i / kItem, i % kItem);
    }
    g_row_blender_opacity = 0xFFFF;
    for (auto _ : state) {
        for (int32_t y = 0; y < kItem; ++y)
            blend_row_normal_opaque(target.data() + y * kItem, item.data() + y * kItem, kItem);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItemPixels);
}

BENCHMARK(BM_HoseDabDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NormalRowBlender)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, [] { return dither_tables_init(); });
}
