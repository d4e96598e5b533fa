// The step-doubling blur over a whole 4000 x 3000 picture at radius 4, 16
// and 64, in the colour family (top byte left, and smoothed), the weighted
// and the mask family, beside its limits measured in the same run: the same
// passes written plainly over a uint32_t array, and two outside Gaussian
// blurs of the same picture run as commands, single-threaded, at the sigma
// the passes amount to (1.58, 6.52, 26.1): `vips gaussblur`
// (VIPS_CONCURRENCY=1) and ImageMagick's `convert -blur 0xsigma`
// (MAGICK_THREAD_LIMIT=1), each net of a run of the same command that only
// reads and writes the picture. The pixel-block blur of softened dabs at 64
// x 64 and 256 x 256, radius 8, beside the same passes written plainly. The
// image processor's soften at 3 and 30 beside the engine's run.
// Rates are pixels per second on one thread; run it on one core:
//   taskset -c 14 build-bench/bench/blur_engine_bench
// The commands' cases are skipped with a message where the tool is missing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/tile_cache_bench_main.h"
#include "effects/blur_buffer.h"
#include "effects/blur_engine.h"
#include "effects/effect_frame.h"
#include "effects/image_processor.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

std::vector<uint32_t> picture_words()
{
    std::vector<uint32_t> words(static_cast<size_t>(kPixels));
    uint32_t state = 1;
    for (uint32_t& word : words) {
        state = state * 1664525u + 1013904223u;
        word = state;
    }
    return words;
}

// A picture with the random words, a scratch plane, and an 8-bit grid of
// the words' low bytes with its scratch grid.
struct Canvas {
    FloaterRecord* picture = nullptr;
    TileGrid scratch{}, mask{}, mask_scratch{};

    Canvas()
    {
        picture = layer_new_image(kHeight, kWidth, 0);
        if (picture == nullptr ||
            !tile_grid_init(&scratch, picture, kWidth, kHeight, 0xFF000000u, kElementPacked, 1, 0.0, 0.0) ||
            !tile_grid_init(&mask, picture, kWidth / 4, kHeight, 0, kElementPacked, 1, 0.0, 0.0) ||
            !tile_grid_init(&mask_scratch, picture, kWidth / 4, kHeight, 0, kElementPacked, 1, 0.0, 0.0))
            std::abort();
        const std::vector<uint32_t> words = picture_words();
        for (int16_t y = 0; y < kHeight; ++y) {
            const uint32_t* row = words.data() + size_t(y) * kWidth;
            if (!tile_grid_put_row(&picture->color_plane, y, 0, kWidth, row) ||
                !tile_grid_put_byte_row_from_lane(&mask, y, 0, kWidth, row, 0, 0))
                std::abort();
        }
    }
    ~Canvas()
    {
        for (TileGrid* grid : {&scratch, &mask, &mask_scratch})
            tile_grid_free(grid);
        picture_release(picture);
    }
};

enum Run { kColour, kColourTop, kWeighted, kMask };
const char* const kRunNames[] = {"colour", "colour+top", "weighted", "mask"};

void BM_BlurEngine(benchmark::State& state)
{
    Canvas canvas;
    BlurContext context;
    context.Init();
    const auto radius = float(state.range(0));
    const auto run = Run(state.range(1));
    const OktRect all{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        bool done = false;
        switch (run) {
        case kColour:
        case kColourTop:
            done = context.Run(canvas.picture, &canvas.picture->color_plane, &canvas.scratch, all, radius,
                               nullptr, run == kColourTop);
            break;
        case kWeighted:
            done = context.RunWeighted(canvas.picture, &canvas.picture->color_plane, &canvas.scratch, all,
                                       radius, nullptr);
            break;
        case kMask:
            done = context.RunMask(canvas.picture, &canvas.mask, &canvas.mask_scratch, all, radius, nullptr);
            break;
        }
        if (!done)
            state.SkipWithError("the blur could not run");
    }
    context.Free();
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetLabel(kRunNames[run]);
}
BENCHMARK(BM_BlurEngine)
    ->ArgsProduct({{4, 16, 64}, {kColour, kColourTop, kWeighted, kMask}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The image processor's soften (aperture type 0) over the whole canvas of a
// document of the same words, from its apply routine (the copy of the area,
// the engine's passes, no selection to mix through), beside the engine's own
// run at the same radius on the same words: within 1.5 times it.
void BM_ImageProcessorSoften(benchmark::State& state)
{
    DocumentRecord* document = picture_new_default(kHeight, kWidth, nullptr, 0, 0);
    if (document == nullptr)
        std::abort();
    const std::vector<uint32_t> words = picture_words();
    for (int16_t y = 0; y < kHeight; ++y)
        if (!tile_grid_put_row(&document->color_plane, y, 0, kWidth, words.data() + size_t(y) * kWidth))
            std::abort();
    EffectFrame frame;
    frame.document = document;
    frame.layer = document;
    frame.rect = OktRect{0, 0, kHeight, kWidth};
    ip_operation = kImageProcessorSoften;
    ip_aperture_type = kImageProcessorBlurEngine;
    ip_amount = float(state.range(0));
    for (auto _ : state)
        if (image_processor_apply(frame, frame.rect, 0) == 0)
            state.SkipWithError("the soften could not run");
    image_processor_reset_settings();
    picture_release(document);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_ImageProcessorSoften)->Arg(3)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurEngineSoften(benchmark::State& state)
{
    Canvas canvas;
    BlurContext context;
    context.Init();
    const OktRect all{0, 0, kHeight, kWidth};
    for (auto _ : state)
        if (!context.Run(canvas.picture, &canvas.picture->color_plane, &canvas.scratch, all,
                         float(state.range(0)), nullptr, false))
            state.SkipWithError("the blur could not run");
    context.Free();
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_BlurEngineSoften)->Arg(3)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the same passes written plainly

uint32_t plain_smooth(uint32_t a, uint32_t c, uint32_t b, uint32_t bytes)
{
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        const uint32_t v = (bytes >> k & 0xFFu) != 0
                               ? ((a >> k & 0xFFu) + 2 * (c >> k & 0xFFu) + (b >> k & 0xFFu) + 2) >> 2
                               : c >> k & 0xFFu;
        out |= v << k;
    }
    return out;
}

uint32_t plain_weighted(uint32_t a, uint32_t c, uint32_t b, uint32_t)
{
    const uint32_t wa = 255 - (a >> 24), wc = 255 - (c >> 24), wb = 255 - (b >> 24);
    const uint32_t w = wa + 2 * wc + wb;
    if (w == 0)
        return 0xFF000000u;
    if (w == 1020)
        return plain_smooth(a, c, b, 0x00FFFFFFu) & 0x00FFFFFFu;
    uint32_t out = ((a >> 24) + 2 * (c >> 24) + (b >> 24) + 2) >> 2 << 24;
    for (int k = 0; k < 24; k += 8)
        out |= ((a >> k & 0xFFu) * wa + 2 * (c >> k & 0xFFu) * wc + (b >> k & 0xFFu) * wb + w / 2) / w << k;
    return out;
}

uint32_t plain_mix(uint32_t in, uint32_t res, int32_t r, uint32_t bytes)
{
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        auto v = int32_t(in >> k & 0xFFu);
        if ((bytes >> k & 0xFFu) != 0)
            v += ((int32_t(res >> k & 0xFFu) - v) * r + 32768) >> 16;
        out |= uint32_t(v) << k;
    }
    return out;
}

// One pass over a rows x columns array, edges repeated: columns into
// `scratch`, rows back, a last pass (r >= 0) mixed into its input.
template <class Smooth>
void plain_pass(uint32_t* p, uint32_t* scratch, int32_t rows, int32_t columns, int32_t s, int32_t r,
                uint32_t bytes, Smooth smooth)
{
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            scratch[y * columns + x] = smooth(p[std::max(y - s, 0) * columns + x], p[y * columns + x],
                                              p[std::min(y + s, rows - 1) * columns + x], bytes);
    for (int32_t y = 0; y < rows; ++y) {
        const uint32_t* q = scratch + y * columns;
        for (int32_t x = 0; x < columns; ++x) {
            const uint32_t v = smooth(q[std::max(x - s, 0)], q[x], q[std::min(x + s, columns - 1)], bytes);
            uint32_t& out = p[y * columns + x];
            out = r < 0 ? v : plain_mix(out, v, r, bytes);
        }
    }
}

template <class Smooth>
void plain_blur(uint32_t* p, uint32_t* scratch, int32_t rows, int32_t columns, float radius, uint32_t bytes,
                Smooth smooth)
{
    const BlurPlan plan = blur_plan(radius, rows, columns);
    for (int32_t k = 0; k < plan.whole; ++k)
        plain_pass(p, scratch, rows, columns, 1 << k, -1, bytes, smooth);
    plain_pass(p, scratch, rows, columns, 1 << plan.whole, int32_t(65536.0f * plan.weight + 0.5f), bytes,
               smooth);
}

void BM_PlainPasses(benchmark::State& state)
{
    std::vector<uint32_t> words = picture_words();
    std::vector<uint32_t> scratch(words.size());
    const auto radius = float(state.range(0));
    const auto run = Run(state.range(1));
    const uint32_t bytes = run == kColourTop ? ~0u : run == kMask ? 0xFFu : 0x00FFFFFFu;
    for (auto _ : state) {
        if (run == kWeighted)
            plain_blur(words.data(), scratch.data(), kHeight, kWidth, radius, bytes, plain_weighted);
        else
            plain_blur(words.data(), scratch.data(), kHeight, kWidth, radius, bytes, plain_smooth);
        benchmark::DoNotOptimize(words.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetLabel(kRunNames[run]);
}
BENCHMARK(BM_PlainPasses)
    ->ArgsProduct({{4, 16, 64}, {kColour, kColourTop, kWeighted, kMask}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- the outside blurs, as commands

// The sigma of a Gaussian the passes amount to: s^2 / 2 for each whole pass
// and f s^2 / 2 for the last.
double passes_sigma(float radius)
{
    const BlurPlan plan = blur_plan(radius, kHeight, kWidth);
    double variance = 0.0;
    for (int32_t k = 0; k < plan.whole; ++k)
        variance += double(1 << (2 * k)) / 2.0;
    variance += double(plan.weight) * double(1 << (2 * plan.whole)) / 2.0;
    return std::sqrt(variance);
}

// The picture's bytes in a raw file, made once.
const std::string& raw_picture()
{
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "blur_engine_bench.rgba").string();
        const std::vector<uint32_t> words = picture_words();
        FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr || std::fwrite(words.data(), 4, words.size(), out) != words.size())
            std::abort();
        std::fclose(out);
        return file;
    }();
    return path;
}

double seconds_of(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return status == 0 ? took.count() : -1.0;
}

bool have(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs `blur` and `copy` (the same command reading and writing only) in
// turn; the iteration's time is their difference.
void time_commands(benchmark::State& state, const std::string& blur, const std::string& copy)
{
    for (auto _ : state) {
        const double with = seconds_of(blur), without = seconds_of(copy);
        if (with < 0.0 || without < 0.0) {
            state.SkipWithError("the command failed");
            break;
        }
        state.SetIterationTime(std::max(with - without, 1e-6));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    char label[32];
    std::snprintf(label, sizeof label, "sigma %.2f", passes_sigma(float(state.range(0))));
    state.SetLabel(label);
}

void BM_VipsCommand(benchmark::State& state)
{
    if (!have("vips")) {
        state.SkipWithError("no vips command (Debian: libvips-tools)");
        return;
    }
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string in = folder + "/blur_engine_bench.v", out = folder + "/blur_engine_bench_out.v";
    const std::string env = "VIPS_CONCURRENCY=1 ";
    if (seconds_of(env + "vips rawload " + raw_picture() + " " + in + " 4000 3000 4") < 0.0) {
        state.SkipWithError("vips could not read the picture");
        return;
    }
    char sigma[32];
    std::snprintf(sigma, sizeof sigma, "%.3f", passes_sigma(float(state.range(0))));
    time_commands(state, env + "vips gaussblur " + in + " " + out + " " + sigma,
                  env + "vips copy " + in + " " + out);
}
BENCHMARK(BM_VipsCommand)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ConvertCommand(benchmark::State& state)
{
    if (!have("convert")) {
        state.SkipWithError("no convert command (Debian: imagemagick)");
        return;
    }
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string io = "-size 4000x3000 -depth 8 rgba:" + raw_picture();
    const std::string out = " rgba:" + folder + "/blur_engine_bench_out.rgba";
    const std::string env = "MAGICK_THREAD_LIMIT=1 ";
    char sigma[32];
    std::snprintf(sigma, sizeof sigma, "%.3f", passes_sigma(float(state.range(0))));
    time_commands(state, env + "convert " + io + " -blur 0x" + sigma + out, env + "convert " + io + out);
}
BENCHMARK(BM_ConvertCommand)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- the pixel-block blur

void BM_BlurBuffer(benchmark::State& state)
{
    const auto side = int16_t(state.range(0));
    std::vector<uint32_t> block = picture_words();
    block.resize(size_t(side) * size_t(side) * 2);
    BlurBuffer buffer{0, side, side, block.data(), block.data() + size_t(side) * size_t(side)};
    for (auto _ : state) {
        buffer.Blur(8.0f);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_BlurBuffer)->Arg(64)->Arg(256)->UseRealTime();

void BM_BlurBufferPlain(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    std::vector<uint32_t> block = picture_words();
    block.resize(size_t(side) * size_t(side) * 2);
    for (auto _ : state) {
        plain_blur(block.data(), block.data() + side * side, side, side, 8.0f, ~0u, plain_smooth);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_BlurBufferPlain)->Arg(64)->Arg(256)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 3);
}
