// bench/print_bench.cpp: a mode-2 (PostScript colour) print job of a
// 4000 x 3000 picture to a file, in MB/s of PostScript written, beside a
// memcpy of as many bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_document_folder.h"
#include "fileio/print_dialog.h"
#include "fileio/printing.h"
#include "platform/okt_print.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"

namespace {

// Times printing a generated picture to a PostScript file against a plain memory copy of
// comparable size. The program first sets up a folder and the tile slot limit, since the print
// case builds its output path from the folder's global. That case makes its picture the front
// document before timing starts, then sends each job to the same path.
constexpr int16_t kWidth = 4000, kHeight = 3000;

std::string g_folder;
int16_t g_volume = 0;
int32_t g_dir = 0;

DocumentRecord* make_picture()
{
    DocumentRecord* document = picture_new_default(kHeight, kWidth, nullptr, 0xFFFFFFFF, 0);
    if (document == nullptr)
        std::abort();
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (int16_t y = 0; y < kHeight; ++y) {
        // The channels change at different rates, so rows differ along both axes. The low channel
        // wraps: at x = 3999, y = 2999 it is 6998 / 24 = 291, masked to 35.
        for (int32_t x = 0; x < kWidth; ++x)
            row[size_t(x)] = 0xFF000000u | uint32_t(x / 16 & 0xFF) << 16 | uint32_t(y / 12 & 0xFF) << 8 |
                             uint32_t((x + y) / 24 & 0xFF);
        if (!tile_grid_put_row(&document->color_plane, y, 0, kWidth, row.data()))
            std::abort();
    }
    // 4000 pixels at 300 ppi fit the 8-inch page at 300 dpi.
    document->resolution = 600.0f;
    return document;
}

void BM_PrintPostScriptColour(benchmark::State& state)
{
    DocumentRecord* document = make_picture();
    g_front_document = document;
    g_print_mode = 2;
    g_print_option = 1;
    const std::string output = g_folder + "/job.ps";
    OktPrSetDestination({true, output});
    int64_t bytes = 0;
    for (auto _ : state) {
        print_document(false);
        std::error_code error;
        // A failed size query returns -1 rather than 0, so the error code has to be tested as
        // well.
        bytes = int64_t(std::filesystem::file_size(output, error));
        if (error || bytes == 0) {
            state.SkipWithError("no job was written");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["job_MB"] = double(bytes) / 1e6;
    // Cleared before the release so the global never points at a freed document.
    g_front_document = nullptr;
    picture_release(document);
}

// A memcpy of a mode-2 job's bytes (2 hexadecimal digits a byte of RGB and a
// line end every 32 bytes).
void BM_MemcpyJobBytes(benchmark::State& state)
{
    // 36,000,000 RGB bytes become 74,250,000: each 32 bytes take 64 digits plus 2 for the line
    // end. The leading size_t keeps the product from overflowing int.
    const size_t n = size_t(kWidth) * kHeight * 3 * 66 / 32;
    std::vector<char> from(n, 'A'), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(n));
}

} // namespace

// Rates use wall time, so waiting on file output counts too.
BENCHMARK(BM_PrintPostScriptColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyJobBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The final 0 keeps a value already set in the environment.
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    if (!start_bench_document_folder("print_bench", &g_folder, &g_volume, &g_dir))
        return 1;
    set_tile_slot_limit(int16_t(221 + 64));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    close_tile_cache();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    return 0;
}
