// Saving and opening a native document of 4000 x 3000 with 4 full-size image
// layers, compressed and raw, beside writing and reading the same pixels as a
// plain file in the same folder (the disk's limit). A save includes its
// fsync and rename, so the plain write is synced too. Rates are pixels of
// the document's planes per second ("items_per_second": canvas and layers).
// DOC_ROW_THREADS=n sets the row threads that code and decode (0: none).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "fileio/doc_container_threads.h"
#include "fileio/doc_huffman.h"
#include "fileio/doc_reader.h"
#include "fileio/doc_writer.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/general_prefs.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int32_t kLayers = 4;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight * (1 + kLayers);

std::string g_folder;
int16_t g_volume = 0;
int32_t g_dir = 0;

// Paint-like content: smooth gradients with some noise, so that the rows
// compress as painted pictures do rather than as noise or as flat colour.
uint32_t pixel(uint32_t seed, int32_t y, int32_t x)
{
    const uint32_t noise = ((uint32_t(y) * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA6Bu) + seed) >> 29;
    const uint32_t r = (uint32_t(x) / 16 + seed * 40) & 0xFF, g = (uint32_t(y) / 12) & 0xFF;
    const uint32_t b = ((uint32_t(x + y) / 24) + noise) & 0xFF;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

void fill_plane(TileGrid* plane, uint32_t seed)
{
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (int16_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x)
            row[size_t(x)] = pixel(seed, y, x);
        if (!tile_grid_put_row(plane, y, 0, kWidth, row.data()))
            std::abort();
    }
}

DocumentRecord* make_scene(bool raw)
{
    DocumentRecord* document = picture_new_default(kHeight, kWidth, nullptr, 0xFFFFFFFF, 0);
    if (document == nullptr)
        std::abort();
    fill_plane(&document->color_plane, 0);
    for (int32_t i = 0; i < kLayers; ++i) {
        FloaterRecord* layer = layer_new_for_rect(nullptr, OktRect{0, 0, kHeight, kWidth}, 0xFF000000);
        if (layer == nullptr)
            std::abort();
        layer->bounds = OktRect{0, 0, kHeight, kWidth};
        layer->opacity = 0xFFFF;
        fill_plane(&layer->color_plane, uint32_t(i + 1));
        list_insert_after(document->floaters.previous, layer);
    }
    document->save_option = raw ? 1 : 0;
    document->file_volume = g_volume;
    document->file_parent = g_dir;
    std::memcpy(document->file_name,
                "\x09"
                "bench.rif",
                10);
    return document;
}

void BM_SaveDocument(benchmark::State& state)
{
    DocumentRecord* document = make_scene(state.range(0) != 0);
    for (auto _ : state)
        if (write_native_document(document, true) != 0)
            state.SkipWithError("the save failed");
    state.SetItemsProcessed(state.iterations() * kPixels);
    picture_release(document);
}

void BM_OpenDocument(benchmark::State& state)
{
    DocumentRecord* document = make_scene(state.range(0) != 0);
    if (write_native_document(document, true) != 0)
        state.SkipWithError("the save failed");
    picture_release(document);
    OktFileSpec spec;
    std::memcpy(spec.name,
                "\x09"
                "bench.rif",
                10);
    for (auto _ : state) {
        int16_t ref = 0;
        if (OktHOpen(g_volume, g_dir, spec.name, kOktPermRead, &ref) != kOktNoErr) {
            state.SkipWithError("no file");
            break;
        }
        DocumentRecord* read = read_native_document(ref, &spec, false, true, false, true, false);
        OktFSClose(ref);
        if (read == nullptr)
            state.SkipWithError("the open failed");
        picture_release(read);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The limit: the same pixels written as one plain file, 64 KB at a time, then synced.
void BM_PlainFileWrite(benchmark::State& state)
{
    const std::string path = g_folder + "/plain.raw";
    std::vector<uint32_t> block(16384);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = pixel(1, int32_t(i / kWidth), int32_t(i % kWidth));
    const int64_t bytes = kPixels * 4;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int64_t done = 0; done < bytes; done += int64_t(sizeof(uint32_t) * block.size()))
            if (::write(fd, block.data(), sizeof(uint32_t) * block.size()) < 0)
                state.SkipWithError("write failed");
        ::fsync(fd);
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_PlainFileRead(benchmark::State& state)
{
    const std::string path = g_folder + "/plain.raw";
    std::vector<uint32_t> block(16384);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        while (::read(fd, block.data(), sizeof(uint32_t) * block.size()) > 0)
            benchmark::DoNotOptimize(block.data());
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_SaveDocument)->ArgName("raw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDocument)->ArgName("raw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/document_bench_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    g_folder = pattern;
    uint8_t counted[256];
    counted[0] = uint8_t(g_folder.size());
    std::memcpy(counted + 1, g_folder.data(), g_folder.size());
    const std::string swap = g_folder + "/";
    general_prefs().swap_folder[0] = uint8_t(swap.size());
    std::memcpy(general_prefs().swap_folder + 1, swap.data(), swap.size());
    set_alerts_silent(true);
    if (OktOpenStandardResources() != kOktNoErr || OktHSetVol(counted, 0, 0) != kOktNoErr ||
        OktHGetVol(nullptr, &g_volume, &g_dir) != kOktNoErr || !init_tile_cache() || !init_row_codec_tables())
        return 1;
    // Five planes of 17 x 13 tiles, and room for the codes and the swap file's slack.
    set_tile_slot_limit(int16_t((1 + kLayers + 2) * 221 + 64));
    if (const char* threads = std::getenv("DOC_ROW_THREADS"))
        set_doc_row_threads(std::atoi(threads));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    close_tile_cache();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    return 0;
}
