// Block library files, one core: the walk over the records of a 500-item
// file beside pread of the same record headers; reading a 2000 x 2000 item
// back into a layer beside pread of its 289 tiles; the 32 x 32 thumbnail of a
// 4000 x 3000 layer (limit 2 ms).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_document_folder.h"
#include "bench/bench_planes.h"
#include "layers/floater_lifecycle.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "toolkit/byte_order.h"

namespace {

constexpr int kWalkItems = 500;
constexpr int16_t kItemSide = 2000;

// Built once by fixture() and shared by every benchmark. It has no destructor, so main() closes
// the two files, frees the layer and removes the folder after the last run.
struct Fixture {
    std::string folder;
    int16_t volume = 0;
    int32_t dir = 0;
    PortfolioFile* walked = nullptr; // 500 items
    PortfolioFile* large = nullptr;  // one 2000 x 2000 item
    RecordAddress large_item;
    // Holds chained block headers as well as record headers, in the order the chain is followed.
    std::vector<int64_t> header_positions; // of every record the walk reads
    std::vector<int64_t> tile_positions;   // of the large item's tiles
    FloaterRecord* thumbnail_source = nullptr;
    // Set only when both files were made; thumbnail_source can be usable while this is false.
    bool ready = false;
};

// The first byte is the length, 8 for "Walk.ptl". open_raw() is given the same names without that
// byte, so the two spellings must be kept in step.
const uint8_t kWalkName[] = "\x08Walk.ptl";
const uint8_t kLargeName[] = "\x09Large.por";

int64_t position(int32_t block, int32_t offset)
{
    return library_file_position(block, offset);
}

// 500 top-level items of one tile each with their thumbnails, made record by record.
bool make_walk_file(Fixture* f)
{
    if (!portfolio_file_create(kWalkName, f->volume, f->dir, kLibraryFileTypePatterns))
        return false;
    f->walked = portfolio_file_open(kWalkName, f->volume, f->dir);
    if (f->walked == nullptr || !reserve_free_blocks(f->walked, kWalkItems))
        return false;
    std::vector<uint8_t> thumbnail(kLibraryThumbnailBytes, 0x40);
    for (int i = 0; i < kWalkItems; ++i) {
        // The thumbnail record goes in first because the item's head stores its address.
        RecordAddress picture;
        add_attr_record(f->walked, thumbnail.data(), kLibraryThumbnailBytes, &picture, kRecordTypeThumbnail);
        // An item's payload is the fixed record followed by a table of 4-byte tile block numbers.
        // With one row and one column the table has a single entry, hence the 4 extra bytes.
        std::vector<uint8_t> payload(kLibraryFloaterRecordSize + 4);
        LibraryFloaterRecord head;
        head.flags = kFloaterFlagTopLevel;
        head.height = head.width = 100;
        head.rows = head.columns = 1;
        head.thumbnail = picture;
        // The text starts at name + 1 to leave room for the length byte, which is filled in from
        // snprintf's result: "Item 499" gives 8.
        const int length = std::snprintf(reinterpret_cast<char*>(head.name + 1), 32, "Item %d", i);
        head.name[0] = uint8_t(length);
        std::memcpy(payload.data(), &head, sizeof head);
        // Only the block number is needed here; no pixels are written to the tile, as the walk
        // benchmark looks at item payloads alone.
        const int32_t tile = allocate_blocks(f->walked, 1);
        std::memcpy(payload.data() + kLibraryFloaterRecordSize, &tile, 4);
        RecordAddress item;
        add_attr_record(f->walked, payload.data(), int32_t(payload.size()), &item, kRecordTypeFloater);
        // A block number of -1 marks a failed allocation or record, so one test covers all three
        // results of this round.
        if (picture.block == -1 || item.block == -1 || tile == -1)
            return false;
    }
    // The headers the walk reads: every record of block 0 and of each chained block.
    rewind_library_file(f->walked);
    // Records start after the file header in block 0, but after the shorter-lived position of a
    // block header in each chained block, so the start offset is reset per block below.
    RecordAddress at{0, kLibraryFileHeaderSize};
    int32_t next = f->walked->header.chain_head;
    for (;;) {
        while (at.offset < kLibraryBlockSize) {
            RecordHeader header;
            // The length is the step to the next record. Refusing anything under 16 keeps a zero
            // length from looping here forever.
            if (!read_record_header(f->walked, at, &header) || header.length < 16)
                return false;
            f->header_positions.push_back(position(at.block, at.offset));
            at.offset += int32_t(header.length);
        }
        if (next == -1)
            break;
        BlockHeader block;
        read_block_header(f->walked, next, &block);
        // Reaching a chained block costs a read of its header too, so that position joins the list
        // for the pread benchmark.
        f->header_positions.push_back(position(next, 0));
        at = RecordAddress{next, kLibraryBlockHeaderSize};
        next = block.next_block;
    }
    return true;
}

bool make_large_file(Fixture* f)
{
    if (!portfolio_file_create(kLargeName, f->volume, f->dir, kLibraryFileTypePortfolio))
        return false;
    f->large = portfolio_file_open(kLargeName, f->volume, f->dir);
    FloaterRecord* layer = layer_new_image(kItemSide, kItemSide, 0xFF000000);
    if (f->large == nullptr || layer == nullptr)
        return false;
    bench_planes::fill_plane(&layer->color_plane, 7, kItemSide, kItemSide);
    layer->bounds = OktRect{0, 0, kItemSide, kItemSide};
    layer->opacity = 0xFFFF;
    // The item's address is kept in large_item, which both the table read below and
    // BM_LoadLargeItem use to find it again.
    const bool stored = write_library_floater(f->large, layer, reinterpret_cast<const uint8_t*>("\x05Large"),
                                              true, 0, 0, &f->large_item);
    free_floater(layer);
    if (!stored)
        return false;
    uint32_t type = 0;
    // The stored item is read back because its tile table is what tells where the tiles landed in
    // the file.
    OktHandle payload = read_library_floater(f->large, f->large_item, &type);
    if (payload == nullptr)
        return false;
    LibraryFloaterRecord head;
    std::memcpy(&head, *payload, sizeof head);
    // The table points into the handle's memory, so the handle is disposed of only after the loop
    // has copied out every position.
    const auto* table = reinterpret_cast<const int32_t*>(*payload + kLibraryFloaterRecordSize);
    for (int32_t i = 0; i < int32_t(head.rows) * head.columns; ++i)
        f->tile_positions.push_back(position(table[i], 0));
    OktDisposeHandle(payload);
    // A 2000 x 2000 item is cut into 17 x 17 = 289 tiles. Any other count would make the pread
    // benchmark read a different amount than the one it is compared by.
    return f->tile_positions.size() == 289;
}

Fixture& fixture()
{
    // The static is initialised on the first call, so whichever benchmark runs first pays for it
    // before its timed loop. On failure the partly filled fixture is returned with ready still
    // false.
    static Fixture f = [] {
        Fixture made;
        if (!start_bench_document_folder("library_file_bench", &made.folder, &made.volume, &made.dir))
            return made;
        // Height comes first here and in the bounds (bottom 3000, right 4000), whereas fill_plane
        // takes the width first. The layer is made before the files so that the thumbnail
        // benchmark can run even if they fail.
        made.thumbnail_source = layer_new_image(3000, 4000, 0xFF000000);
        if (made.thumbnail_source == nullptr)
            return made;
        bench_planes::fill_plane(&made.thumbnail_source->color_plane, 3, 4000, 3000);
        made.thumbnail_source->bounds = OktRect{0, 0, 3000, 4000};
        made.thumbnail_source->opacity = 0xFFFF;
        const bool walk = make_walk_file(&made);
        // The large file is attempted only after the walk file succeeded, so "walk 0, large 0" in
        // the message means the second was never tried.
        const bool large = walk && make_large_file(&made);
        if (!walk || !large)
            std::fprintf(stderr, "library files not made: walk %d, large %d\n", int(walk), int(large));
        made.ready = walk && large;
        return made;
    }();
    return f;
}

int open_raw(const char* name)
{
    return open((fixture().folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
}

void BM_WalkLibrary(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no library file");
        return;
    }
    int items = 0;
    for (auto _ : state) {
        // next_library_floater() moves through the file from where it last stopped, so without the
        // rewind every iteration after the first would find nothing.
        rewind_library_file(f.walked);
        items = 0;
        uint32_t type = 0;
        RecordAddress at;
        int32_t length = 0;
        while (OktHandle payload = next_library_floater(f.walked, &type, &at, &length)) {
            benchmark::DoNotOptimize(**payload);
            // Each payload belongs to the caller, and its disposal is counted in the walk's time.
            OktDisposeHandle(payload);
            ++items;
        }
    }
    // The count is restarted per iteration, so this checks the last walk only.
    if (items != kWalkItems)
        state.SkipWithError("the walk missed items");
    state.counters["items"] = items;
}
BENCHMARK(BM_WalkLibrary)->Unit(benchmark::kMicrosecond);

void BM_PreadRecordHeaders(benchmark::State& state)
{
    Fixture& f = fixture();
    const int fd = open_raw("Walk.ptl");
    if (!f.ready || fd < 0) {
        state.SkipWithError("no library file");
        return;
    }
    RecordHeader header;
    for (auto _ : state) {
        for (int64_t at : f.header_positions) {
            if (pread(fd, &header, sizeof header, at) != ssize_t(sizeof header))
                state.SkipWithError("short read");
            // The byte swap is kept in the loop so that the raw reads also deliver usable header
            // fields.
            swap_record_header(&header);
            benchmark::DoNotOptimize(header);
        }
    }
    close(fd);
    state.counters["headers"] = double(f.header_positions.size());
}
BENCHMARK(BM_PreadRecordHeaders)->Unit(benchmark::kMicrosecond);

void BM_LoadLargeItem(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no library file");
        return;
    }
    for (auto _ : state) {
        const LoadedLibraryItem item = load_library_floater(f.large, f.large_item, true, 1, true, nullptr);
        if (item.layer == nullptr) {
            state.SkipWithError("not loaded");
            // After SkipWithError the loop has to be left by hand; going on would free a null
            // layer.
            break;
        }
        // Freeing the loaded layer is left out of the time, since the pread benchmark has no such
        // step.
        state.PauseTiming();
        free_floater(item.layer);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLargeItem)->Unit(benchmark::kMillisecond);

void BM_PreadLargeItemTiles(benchmark::State& state)
{
    Fixture& f = fixture();
    const int fd = open_raw("Large.por");
    if (!f.ready || fd < 0) {
        state.SkipWithError("no library file");
        return;
    }
    // One buffer serves every tile, so this measures the reads without allocation or tile
    // bookkeeping.
    std::vector<uint8_t> tile(kLibraryTileBytes);
    for (auto _ : state) {
        for (int64_t at : f.tile_positions) {
            if (pread(fd, tile.data(), tile.size(), at) != ssize_t(tile.size()))
                state.SkipWithError("short read");
            benchmark::DoNotOptimize(tile.data());
        }
    }
    close(fd);
}
BENCHMARK(BM_PreadLargeItemTiles)->Unit(benchmark::kMillisecond);

void BM_Thumbnail4000x3000(benchmark::State& state)
{
    Fixture& f = fixture();
    // Tests the layer rather than ready, as no library file is involved.
    if (f.thumbnail_source == nullptr) {
        state.SkipWithError("no layer");
        return;
    }
    for (auto _ : state) {
        OktHandle thumbnail = make_library_thumbnail(f.thumbnail_source, false);
        benchmark::DoNotOptimize(thumbnail);
        OktDisposeHandle(thumbnail);
    }
}
BENCHMARK(BM_Thumbnail4000x3000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a value already set in the environment. This comes before the benchmarks
    // run, and so before the fixture is first built.
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // If no benchmark asked for the fixture, for example when a filter matched none, this call
    // builds it just to take it down again.
    Fixture& f = fixture();
    portfolio_file_close(f.walked);
    portfolio_file_close(f.large);
    free_floater(f.thumbnail_source);
    if (!f.folder.empty()) {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so cleanup cannot end
        // the program abnormally.
        std::filesystem::remove_all(f.folder, ec);
    }
    return 0;
}
