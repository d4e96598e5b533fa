// The two flood fills of the seed fill engine over a 4000 x 3000 canvas,
// one open region and a one-pixel serpentine maze, beside a plain scan-line
// flood fill written here (explicit stack, the same exact-colour test and
// 1-bit marks over a uint32_t array). Items are marked pixels, so
// items_per_second reads as pixels marked a second; the span-stack fill also
// reports its greatest span depth and peak span bytes beside the mask's
// bytes. Run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/tile_cache_bench_main.h"
#include "layers/fill_engine.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr uint32_t kOpen = 0x00FFFFFF, kWall = 0x00000000;

// Open everywhere, or the serpentine: even rows open, each odd row open at
// one end only, the ends alternating.
bool open_at(bool maze, int32_t x, int32_t y)
{
    return !maze || y % 2 == 0 || x == ((y / 2) % 2 == 0 ? kWidth - 1 : 0);
}

std::vector<uint32_t> picture(bool maze)
{
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pixels[size_t(y) * kWidth + size_t(x)] = open_at(maze, x, y) ? kOpen : kWall;
    return pixels;
}

DocumentRecord* document_of(const std::vector<uint32_t>& pixels)
{
    DocumentRecord* document = picture_new_default(kHeight, kWidth, nullptr, 0, 0);
    if (document == nullptr)
        std::abort();
    for (int16_t y = 0; y < kHeight; ++y)
        if (!tile_grid_put_row(&document->color_plane, y, 0, kWidth, pixels.data() + size_t(y) * kWidth))
            std::abort();
    return document;
}

// The plain fill: spans of a row found by walking left and right from a
// seed, the rows above and below scanned for new seeds, seeds on a vector.
struct PlainFill {
    const uint32_t* pixels;
    std::vector<uint8_t> marks; // 1 bit a pixel, as the engine's mask
    int64_t marked = 0;

    bool inside(int32_t x, int32_t y) const
    {
        const size_t i = size_t(y) * kWidth + size_t(x);
        return pixels[i] == kOpen && !(marks[i >> 3] & (0x80u >> (i & 7)));
    }
    void mark(int32_t x, int32_t y)
    {
        const size_t i = size_t(y) * kWidth + size_t(x);
        marks[i >> 3] |= uint8_t(0x80u >> (i & 7));
        ++marked;
    }
    void run(int32_t sx, int32_t sy)
    {
        std::memset(marks.data(), 0, marks.size());
        marked = 0;
        std::vector<int32_t> stack{sx, sy};
        while (!stack.empty()) {
            const int32_t y = stack.back();
            stack.pop_back();
            const int32_t x = stack.back();
            stack.pop_back();
            if (!inside(x, y))
                continue;
            int32_t l = x, r = x;
            while (l > 0 && inside(l - 1, y))
                --l;
            while (r + 1 < kWidth && inside(r + 1, y))
                ++r;
            for (int32_t i = l; i <= r; ++i)
                mark(i, y);
            for (int32_t ny : {y - 1, y + 1}) {
                if (ny < 0 || ny >= kHeight)
                    continue;
                bool in_run = false;
                for (int32_t i = l; i <= r; ++i) {
                    const bool in = inside(i, ny);
                    if (in && !in_run) {
                        stack.push_back(i);
                        stack.push_back(ny);
                    }
                    in_run = in;
                }
            }
        }
    }
};

void BM_PlainScanLineFill(benchmark::State& state)
{
    const std::vector<uint32_t> pixels = picture(state.range(0) != 0);
    PlainFill fill{pixels.data(), std::vector<uint8_t>(size_t(kWidth) * kHeight / 8 + 1)};
    for (auto _ : state) {
        fill.run(0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * fill.marked);
    state.counters["marked"] = double(fill.marked);
}

int64_t marked_pixels()
{
    int64_t n = 0;
    const size_t bytes = size_t(fill_state.fill_mask_row_bytes) * kHeight;
    for (size_t i = 0; i < bytes; ++i)
        n += __builtin_popcount(fill_state.fill_mask[i]);
    return n;
}

void engine_fill(benchmark::State& state, bool spans)
{
    DocumentRecord* document = document_of(picture(state.range(0) != 0));
    fill_state = FillState{};
    fill_state.fill_document = document;
    fill_state.fill_target = document;
    fill_state.fill_limit = OktRect{0, 0, kHeight, kWidth};
    fill_state.test_mode = kFillTestExact;
    if (!fill_mask_alloc())
        std::abort();
    const size_t mask_bytes = size_t(fill_state.fill_mask_row_bytes) * kHeight;
    int32_t greatest_depth = 0;
    for (auto _ : state) {
        std::memset(fill_state.fill_mask, 0, mask_bytes);
        spans ? flood_fill_spans(0, 0) : flood_fill_generic(0, 0);
        greatest_depth = std::max(greatest_depth, fill_state.span_greatest_depth);
        benchmark::ClobberMemory();
    }
    const int64_t marked = marked_pixels();
    state.SetItemsProcessed(state.iterations() * marked);
    state.counters["marked"] = double(marked);
    state.counters["mask_bytes"] = double(mask_bytes);
    if (spans) {
        const int32_t chunks = std::max(1, (greatest_depth + kSpansPerChunk - 1) / kSpansPerChunk);
        state.counters["greatest_span_depth"] = double(greatest_depth);
        state.counters["peak_span_bytes"] = double(chunks) * double(kSpanChunkBytes);
    }
    fill_mask_free();
    picture_release(document);
}

void BM_FloodFillSpans(benchmark::State& state)
{
    engine_fill(state, true);
}

void BM_FloodFillGeneric(benchmark::State& state)
{
    engine_fill(state, false);
}

BENCHMARK(BM_PlainScanLineFill)->ArgName("maze")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFillSpans)->ArgName("maze")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFillGeneric)->ArgName("maze")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 1);
}
