// The Kromble editor's preview of a 512 x 512 picture (red = green, and
// red = mix (red, blue, x)), beside the application of the same formula over
// the same area (rows written back instead of drawn) and beside the bare
// pass the preview cannot beat: every row read from the tiles and copied
// into the result image. Items are pixels. Run on one core (taskset -c),
// repeated: --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "color/kromble_compiler.h"
#include "color/kromble_engine.h"
#include "color/kromble_preview_ctrl.h"
#include "platform/okt_pixmaps.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/dialog_pixmaps.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kSide = 512;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

// Token codes.
constexpr int16_t kEnd = 0, kComma = 2, kOpen = 3, kClose = 4, kAssign = 7;
constexpr int16_t kRed = 16, kGreen = 17, kBlue = 18, kX = 64, kMix = 73;

struct Picture {
    DocumentRecord* document = bench_planes::filled_document(kSide, kSide, 5);
    KrombleArea area;
    Picture()
    {
        g_front_document = document;
        area.layer = document;
        area.bottom = area.height = kSide;
        area.right = area.width = kSide;
        kromble_preview_control().SetDocument(document);
    }
    ~Picture()
    {
        kromble_preview_control().Release();
        g_front_document = nullptr;
        picture_release(document);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

Picture& picture()
{
    static Picture shared;
    return shared;
}

struct Code {
    KrombleInstruction* start = nullptr;
    int32_t count = 0;
};

Code compiled(std::initializer_list<int16_t> codes)
{
    CircularList formula{};
    for (int16_t c : codes)
        kromble_append_token(&formula, kromble_new_token(c, 0, nullptr, 0));
    Code code;
    if (!kromble_compile(&formula, &code.start, &code.count))
        code.count = 0;
    kromble_free_tokens(&formula);
    return code;
}

Code formula_of(int64_t which)
{
    if (which == 0)
        return compiled({kRed, kAssign, kGreen, kEnd});
    return compiled({kRed, kAssign, kMix, kOpen, kRed, kComma, kBlue, kComma, kX, kClose, kEnd});
}

void BM_PreviewRender(benchmark::State& state)
{
    Picture& p = picture();
    const Code code = formula_of(state.range(0));
    CKromblePreviewCtrl& preview = kromble_preview_control();
    if (code.count == 0 || !preview.SetProgram(&p.area, nullptr, code.start, code.count)) {
        state.SkipWithError("the formula did not run");
        return;
    }
    for (auto _ : state) {
        if (!preview.Render())
            state.SkipWithError("the preview stopped");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_ApplySameArea(benchmark::State& state)
{
    Picture& p = picture();
    const Code code = formula_of(state.range(0));
    for (auto _ : state) {
        if (code.count == 0 || !kromble_run(&p.area, nullptr, code.start, int16_t(code.count)))
            state.SkipWithError("the run stopped");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The rows read and copied into a 32-bit image of the picture's size.
void BM_RowsIntoImageAnchor(benchmark::State& state)
{
    Picture& p = picture();
    OktPixMap* image = new_pixmap32(kSide, kSide);
    std::vector<uint32_t> row(static_cast<size_t>(kSide));
    const size_t row_bytes = size_t(image->rowBytes & kOktRowBytesMask);
    for (auto _ : state) {
        for (int16_t y = 0; y < kSide; ++y) {
            (void)tile_grid_get_row(&p.document->color_plane, y, 0, kSide, row.data());
            std::memcpy(static_cast<uint8_t*>(image->baseAddr) + size_t(y) * row_bytes, row.data(),
                        row.size() * sizeof(uint32_t));
        }
        benchmark::ClobberMemory();
    }
    dispose_pixmap(image);
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_PreviewRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplySameArea)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowsIntoImageAnchor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 2);
}
