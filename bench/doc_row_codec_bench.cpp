// Rows of the native document file: a photographic-like row of 4000 32-bit pixels
// written through the block writer (predicted, coded both ways, the shorter packet kept) and
// read back through the block reader, in bytes of pixels per second, beside a memcpy of the
// same bytes. The file lives in $TMPDIR (or /tmp), so the page cache takes the writes. Rates
// are of real time: the rows are coded and decoded on the row threads as well.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/doc_container.h"
#include "platform/okt_files.h"
#include "toolkit/buffered_file.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kRows = 64;

// Smooth gradients with sensor-like noise, different in each channel and row.
std::vector<uint32_t> photo_row(int32_t row)
{
    std::vector<uint32_t> pixels(kWidth);
    uint32_t seed = uint32_t(row) * 2654435761u + 3;
    for (int32_t x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t noise = seed >> 29;
        const uint32_t r = (x / 16 + row + noise) & 0xFF;
        const uint32_t g = (x / 23 + 2 * row + (noise >> 1)) & 0xFF;
        const uint32_t b = (128 + x / 40 - row / 2 + (noise & 3)) & 0xFF;
        pixels[size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    return pixels;
}

const uint8_t kName[] = {19,  'd', 'o', 'c', '_', 'r', 'o', 'w', '_', 'c',
                         'o', 'd', 'e', 'c', '.', 'b', 'e', 'n', 'c', 'h'};

struct BenchFile {
    BenchFile()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder = tmp && *tmp ? tmp : "/tmp";
        uint8_t path[256] = {uint8_t(folder.size())};
        std::memcpy(path + 1, folder.data(), folder.size());
        if (OktHSetVol(path, 0, 0) != kOktNoErr || !alloc_io_buffer_pool(-65536) || !init_row_codec_tables())
            std::abort();
        for (int32_t r = 0; r < kRows; ++r)
            rows.push_back(photo_row(r));
    }
    ~BenchFile()
    {
        OktHDelete(0, 0, kName);
        free_io_buffer_pool();
    }
    // Writes one block of all the rows; the file's length.
    int32_t write_block()
    {
        OktHDelete(0, 0, kName);
        BufferedFile f;
        if (OktHCreate(0, 0, kName, 0, 0) != kOktNoErr ||
            OktHOpen(0, 0, kName, kOktPermReadWrite, &f.pb.refNum) != kOktNoErr)
            std::abort();
        f.BeginWrite(0, 1);
        auto w = doc_file_open_write(&f, kRows, kWidth, kDocKindColor, 0, false, 0);
        w->header.flags |= kDocFlagNoLevelMap;
        doc_file_write_header(*w);
        uint32_t counts[256] = {};
        for (const auto& row : rows)
            doc_file_count_row(*w, row.data(), counts);
        const int16_t root = build_code_tree(counts);
        assign_codes(root);
        const int16_t n = build_decode_table(root);
        write_decode_table(&f, n);
        w->header.code_count = uint16_t(n);
        w->header.slot_table_offset = uint32_t(kDocHeaderSize + 4 * n);
        doc_file_begin_plane(*w, kDocKindColor, 0);
        for (const auto& row : rows)
            doc_file_write_row(*w, row.data());
        doc_file_close_write(std::move(w), false);
        const int32_t length = f.Position();
        if (f.stickyError != 0)
            std::abort();
        OktFSClose(f.pb.refNum);
        return length;
    }

    std::vector<std::vector<uint32_t>> rows;
};

BenchFile& bench_file()
{
    static BenchFile file;
    return file;
}

void BM_WriteRows(benchmark::State& state)
{
    BenchFile& file = bench_file();
    int32_t length = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(length = file.write_block());
    state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kWidth * 4);
    state.counters["ratio"] = double(length) / (double(kRows) * kWidth * 4);
}
BENCHMARK(BM_WriteRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRows(benchmark::State& state)
{
    BenchFile& file = bench_file();
    file.write_block();
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        BufferedFile f;
        if (OktHOpen(0, 0, kName, kOktPermRead, &f.pb.refNum) != kOktNoErr)
            std::abort();
        f.BeginRead(0, 1, 0);
        auto reader = doc_file_open_read(&f, 256, 0);
        if (!reader || !doc_file_select_plane(*reader, 0))
            std::abort();
        while (doc_file_read_row(*reader, row.data()) == kDocRowOk)
            benchmark::DoNotOptimize(row.data());
        doc_file_close_read(std::move(reader));
        OktFSClose(f.pb.refNum);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kWidth * 4);
}
BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyRows(benchmark::State& state)
{
    BenchFile& file = bench_file();
    std::vector<uint32_t> out(kWidth);
    for (auto _ : state)
        for (const auto& row : file.rows) {
            std::memcpy(out.data(), row.data(), row.size() * 4);
            benchmark::DoNotOptimize(out.data());
        }
    state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kWidth * 4);
}
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
