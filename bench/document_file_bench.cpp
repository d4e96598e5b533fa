// Saving and opening a native document of 4000 x 3000 with 4 full-size image
// layers, compressed and raw, beside writing and reading the same pixels as a
// plain file in the same folder (the disk's limit) and, for the compressed
// open, zlib inflating the same pixels deflated at level 1 (when zlib was
// found at build time). A save includes its fsync and rename, so the plain
// write is made the same way (a new file, synced, renamed over the old one,
// the folder synced); since a save hands what it has written to the disk
// every 8 MB, the plain write is also measured doing the same
// (handed_over:1). Rates are pixels of the document's planes per second
// ("items_per_second": canvas and layers), all in wall time. "threads" is
// the number of threads coding and decoding rows: every processor the
// process may use, or 1 (the main thread alone). Run with
// --benchmark_enable_random_interleaving=true and repetitions, so that a
// figure and its limit meet the same load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#if LUMARTI_BENCH_ZLIB
#include <zlib.h>
#endif

#include "bench/bench_document_folder.h"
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
    set_doc_row_threads(int(state.range(1)) - 1);
    DocumentRecord* document = make_scene(state.range(0) != 0);
    for (auto _ : state)
        if (write_native_document(document, true) != 0) {
            state.SkipWithError("the save failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kPixels);
    picture_release(document);
}

void BM_OpenDocument(benchmark::State& state)
{
    set_doc_row_threads(int(state.range(1)) - 1);
    DocumentRecord* document = make_scene(state.range(0) != 0);
    const bool saved = write_native_document(document, true) == 0;
    picture_release(document);
    if (!saved) {
        state.SkipWithError("the save failed");
        return;
    }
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
        if (read == nullptr) {
            state.SkipWithError("the open failed");
            break;
        }
        picture_release(read);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The pixels of the scene as one plain stream (canvas, then each layer), in
// `count` 32-bit words from word `first` on.
void scene_words(int64_t first, size_t count, uint32_t* out)
{
    constexpr int64_t kPlane = int64_t(kWidth) * kHeight;
    for (size_t i = 0; i < count; ++i) {
        const int64_t at = first + int64_t(i);
        const int64_t in_plane = at % kPlane;
        out[i] = pixel(uint32_t(at / kPlane), int32_t(in_plane / kWidth), int32_t(in_plane % kWidth));
    }
}

constexpr size_t kPlainBlock = 16384; // words: 64 KB, the document's own I/O block
constexpr int64_t kPlainWords = kPixels;

constexpr int64_t kHandOverBytes = int64_t(8) << 20; // as often as a save starts the disk

// Writes the scene's pixels as a plain file, 64 KB at a time, as a save
// makes its file: into a new file beside `path`, synced, renamed over
// `path`, and the folder synced. With `hand_over`, the written part is also
// handed to the disk every 8 MB, as a save does. False on any failure.
bool write_plain_file(const std::string& path, const std::vector<uint32_t>& block, bool hand_over = false)
{
    const std::string temp = path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    int64_t handed = 0;
    for (int64_t done = 0; ok && done < kPlainWords; done += int64_t(block.size())) {
        const size_t bytes =
            sizeof(uint32_t) * size_t(std::min<int64_t>(kPlainWords - done, int64_t(block.size())));
        ok = ::write(fd, block.data(), bytes) == ssize_t(bytes);
        const int64_t written = (done + int64_t(block.size())) * int64_t(sizeof(uint32_t));
        if (hand_over && written - handed >= kHandOverBytes) {
            (void)sync_file_range(fd, handed, written - handed, SYNC_FILE_RANGE_WRITE);
            handed = written;
        }
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::rename(temp.c_str(), path.c_str()) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    const int folder = ::open(g_folder.c_str(), O_RDONLY | O_DIRECTORY);
    ok = folder >= 0 && ::fsync(folder) == 0 && ok;
    if (folder >= 0)
        ::close(folder);
    return ok;
}

// The limit of a save: the same number of bytes written as one plain file,
// 64 KB at a time, then synced. The block is the scene's first 64 KB, so
// that making pixels is not part of the limit.
// With range 1 the written part is handed to the disk as the save does it
// (a stronger limit: the disk writes while the bytes are still coming).
void BM_PlainFileWrite(benchmark::State& state)
{
    const std::string path = g_folder + "/plain_write.raw";
    std::vector<uint32_t> block(kPlainBlock);
    scene_words(0, block.size(), block.data());
    for (auto _ : state)
        if (!write_plain_file(path, block, state.range(0) != 0)) {
            state.SkipWithError("the plain write failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kPixels);
    ::unlink(path.c_str());
}

// The limit of an open: the same number of bytes read from the page cache,
// 64 KB at a time, from a file of its own made before the timing. With
// range 1 the bytes land in one buffer of the file's size, as an open's
// pixels land in the tiles (both stay in memory from one pass to the next);
// with 0 every read reuses one 64 KB buffer that never leaves the caches.
void BM_PlainFileRead(benchmark::State& state)
{
    const std::string path = g_folder + "/plain_read.raw";
    std::vector<uint32_t> block(kPlainBlock);
    scene_words(0, block.size(), block.data());
    if (!write_plain_file(path, block)) {
        state.SkipWithError("the plain file could not be made");
        return;
    }
    const int64_t bytes = kPlainWords * 4;
    const bool to_memory = state.range(0) != 0;
    std::vector<uint32_t> memory(to_memory ? size_t(kPlainWords) : 0, 1);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("the plain file does not open");
            break;
        }
        int64_t total = 0;
        for (ssize_t got;; total += got) {
            char* at = to_memory ? reinterpret_cast<char*>(memory.data()) + total
                                 : reinterpret_cast<char*>(block.data());
            const size_t want =
                size_t(std::min<int64_t>(int64_t(sizeof(uint32_t) * block.size()), bytes - total));
            if (want == 0 || (got = ::read(fd, at, want)) <= 0)
                break;
            benchmark::DoNotOptimize(at);
        }
        ::close(fd);
        if (total != bytes) {
            state.SkipWithError("the plain file reads short");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    ::unlink(path.c_str());
}

#if LUMARTI_BENCH_ZLIB
// The limit of a compressed open: zlib's inflate of the scene's pixels
// deflated at level 1, read from the page cache 64 KB at a time and inflated
// into a 64 KB buffer.
void BM_ZlibInflate(benchmark::State& state)
{
    const std::string path = g_folder + "/plain.z";
    std::vector<uint8_t> in(kPlainBlock * 4), out(kPlainBlock * 4);
    {
        z_stream z{};
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || deflateInit(&z, 1) != Z_OK) {
            state.SkipWithError("the deflated file could not be made");
            return;
        }
        std::vector<uint32_t> words(kPlainBlock);
        bool ok = true;
        for (int64_t done = 0; ok && done < kPlainWords; done += int64_t(words.size())) {
            const size_t count = size_t(std::min<int64_t>(kPlainWords - done, int64_t(words.size())));
            scene_words(done, count, words.data());
            z.next_in = reinterpret_cast<Bytef*>(words.data());
            z.avail_in = uInt(count * 4);
            const int flush = done + int64_t(count) >= kPlainWords ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                ok = deflate(&z, flush) != Z_STREAM_ERROR;
                const size_t have = out.size() - z.avail_out;
                ok = ok && ::write(fd, out.data(), have) == ssize_t(have);
            } while (ok && z.avail_out == 0);
        }
        deflateEnd(&z);
        ::close(fd);
        if (!ok) {
            state.SkipWithError("the deflated file could not be made");
            return;
        }
    }
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        z_stream z{};
        if (fd < 0 || inflateInit(&z) != Z_OK) {
            state.SkipWithError("the deflated file does not open");
            break;
        }
        int64_t total = 0;
        int result = Z_OK;
        while (result == Z_OK) {
            const ssize_t got = ::read(fd, in.data(), in.size());
            if (got <= 0)
                break;
            z.next_in = in.data();
            z.avail_in = uInt(got);
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                result = inflate(&z, Z_NO_FLUSH);
                total += int64_t(out.size() - z.avail_out);
                benchmark::DoNotOptimize(out.data());
            } while (result == Z_OK && z.avail_out == 0);
        }
        inflateEnd(&z);
        ::close(fd);
        if (result != Z_STREAM_END || total != kPlainWords * 4) {
            state.SkipWithError("the deflated file inflates wrongly");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
#else
void BM_ZlibInflate(benchmark::State& state)
{
    state.SkipWithError(
        "zlib is not installed (apt install zlib1g-dev) and the benchmark was built without it");
    for (auto _ : state) {
    }
}
#endif

// The processors this process may run on: the most row threads that pay.
int usable_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Saves and opens, raw and compressed; compressed ones also on one thread
// alone (threads:1), beside all the processors given (wall time: the row
// threads work while the main thread waits).
void register_document_benchmarks()
{
    const int all = usable_processors();
    const auto each = [&](const char* name, void (*run)(benchmark::State&)) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, run);
        b->ArgNames({"raw", "threads"})->Args({1, all})->Args({0, all});
        if (all > 1)
            b->Args({0, 1});
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    each("BM_SaveDocument", BM_SaveDocument);
    benchmark::RegisterBenchmark("BM_PlainFileWrite", BM_PlainFileWrite)
        ->ArgName("handed_over")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    each("BM_OpenDocument", BM_OpenDocument);
    benchmark::RegisterBenchmark("BM_PlainFileRead", BM_PlainFileRead)
        ->ArgName("to_memory")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_ZlibInflate", BM_ZlibInflate)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    if (!start_bench_document_folder("document_bench", &g_folder, &g_volume, &g_dir) ||
        !init_row_codec_tables())
        return 1;
    // Five planes of 17 x 13 tiles, and room for the codes and the swap file's slack.
    set_tile_slot_limit(int16_t((1 + kLayers + 2) * 221 + 64));
    register_document_benchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    close_tile_cache();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    return 0;
}
