// Saving a 4000 x 3000 picture at 72 ppi as EPS separations (the main file
// with its colour composite and preview, and four plates) as the save
// routing does it, in MB/s of the files written, beside a memcpy of the same
// number of bytes and, in the same run, ImageMagick's convert writing the
// same picture as EPS (less its start-up: the same command writing to
// "null:"), both also in Mpx/s. ImageMagick writes Level 3 EPS ("EPS3:"):
// Debian's security policy refuses its "EPS" and "PS" coders. The encodings: binary (the default) and hex.
//
// Limit: our EPS save (binary) at least as fast, in Mpx/s, as ImageMagick's.
//
// Run pinned to one core with repetitions, e.g.
//   taskset -c 4 build/bench/eps_writer_bench --benchmark_repetitions=3
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_document_folder.h"
#include "bench/bench_paint_scene.h"
#include "fileio/eps_options.h"
#include "fileio/eps_writer.h"
#include "fileio/file_routing.h"
#include "layers/row_compositor.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/progress.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

std::string g_folder;
int16_t g_volume = 0;
int32_t g_dir = 0;
DocumentRecord* g_scene = nullptr;
int64_t g_output_bytes = 0; // what one binary save writes

DocumentRecord* make_scene()
{
    DocumentRecord* document = make_paint_scene(kHeight, kWidth, g_volume, g_dir);
    document->file_name[0] = 9;
    std::memcpy(document->file_name + 1, "bench.eps", 9);
    document->save_format = kFileKindEps;
    return document;
}

int64_t written_bytes()
{
    int64_t total = 0;
    for (const char* name : {"bench.eps", "bench.K.eps", "bench.M.eps", "bench.Y.eps", "bench.C.eps"})
        total += int64_t(std::filesystem::file_size(g_folder + "/" + name));
    return total;
}

void BM_EpsSave(benchmark::State& state, bool hex)
{
    eps_options().flags[kEpsHexEncoding] = hex ? 1 : 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        clear_alert_log();
        if (write_document_file(g_scene, false, false) != 0) {
            state.SkipWithError("the save failed");
            break;
        }
        bytes = written_bytes();
    }
    if (!hex)
        g_output_bytes = bytes;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(hex ? "hex" : "binary; limit: at least ImageMagick's Mpx/s");
}

// A memcpy of as many bytes as the binary save writes.
void BM_MemcpyOutput(benchmark::State& state)
{
    const size_t size = size_t(g_output_bytes > 0 ? g_output_bytes : int64_t(kWidth) * kHeight * 9);
    std::vector<uint8_t> from(size, 0x5A), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}

bool write_scene_rgb(const std::string& path)
{
    const std::vector<uint8_t> rgb = paint_scene_rgb(kHeight, kWidth);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return bool(out);
}

void BM_MagickEps(benchmark::State& state)
{
    const std::string raw = g_folder + "/scene.rgb";
    const std::string source = "convert -size 4000x3000 -depth 8 'rgb:" + raw + "' ";
    const double base = write_scene_rgb(raw) ? least_seconds(source + "null:") : -1.0;
    if (base < 0) {
        state.SkipWithError("missing: ImageMagick's convert is not installed (not a failure)");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        const std::string out = g_folder + "/magick.eps";
        const double t = run_seconds(source + "'EPS3:" + out + "'");
        if (t < 0) {
            state.SkipWithError("missing: ImageMagick does not write EPS here (not a failure)");
            break;
        }
        state.SetIterationTime(std::max(t - base, 1e-6));
        bytes = int64_t(std::filesystem::file_size(out));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["Mpx/s"] =
        benchmark::Counter(kMegapixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    app_starting = 1; // no progress windows
    if (!start_bench_document_folder("eps_writer_bench", &g_folder, &g_volume, &g_dir) ||
        !init_compositor_buffers())
        return 1;
    separations_res_file = OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8 Separations.rsr", kOktResReadOnly);
    if (separations_res_file <= 0)
        return 1;
    set_tile_slot_limit(int16_t(2 * 221 + 64));
    g_scene = make_scene();
    eps_options().show_dialog = 0;
    std::printf("Limit: the binary EPS save at least as fast, in Mpx/s, as ImageMagick's EPS write.\n");
    benchmark::RegisterBenchmark("BM_EpsSave/binary", BM_EpsSave, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_EpsSave/hex", BM_EpsSave, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_MemcpyOutput", BM_MemcpyOutput)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_MagickEps", BM_MagickEps)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    picture_release(g_scene);
    close_tile_cache();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    return 0;
}
