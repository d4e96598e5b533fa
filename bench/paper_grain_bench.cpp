// The paper grain on one core: 4000-byte grain rows from a 512 x 512 paper at many offsets
// beside a memcpy of the same bytes (bytes per second), single grain values at scattered canvas
// points (lookups per second), and loading a 1024 x 1024 paper at scale 0.5 with contrast and
// brightness set (milliseconds per load).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "materials/paper_grain.h"
#include "platform/okt_memory.h"
#include "toolkit/user_abort.h"

namespace {

// A stored 8-bit paper of size x size with a varied grey map.
OktHandle paper_resource(uint16_t size)
{
    const size_t bytes = kPaperHeaderSize + size_t(size) * size;
    OktHandle h = OktNewHandle(int32_t(bytes));
    PaperHeader header;
    header.width = header.rows = size;
    write_paper_header(header, reinterpret_cast<uint8_t*>(*h), true);
    uint32_t seed = 11;
    for (size_t i = kPaperHeaderSize; i < bytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        (*h)[i] = char(seed >> 24);
    }
    return h;
}

void install(uint16_t size, int32_t scale, int32_t contrast, int32_t brightness)
{
    set_alerts_silent(true);
    CurrentPaper& paper = current_paper();
    paper.scale = scale;
    paper.contrast = contrast;
    paper.brightness = brightness;
    install_paper_resource(paper_resource(size), false);
}

void BM_GrainRows(benchmark::State& state)
{
    install(512, 0x10000, 0x10000, 0x8000);
    std::vector<uint8_t> row(4000);
    int16_t y = 0, x = 0;
    for (auto _ : state) {
        get_paper_grain_row(y, x, 4000, row.data());
        benchmark::DoNotOptimize(row.data());
        y = int16_t((y + 37) % 3000);
        x = int16_t((x + 101) % 3000);
    }
    state.SetBytesProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_GrainRows);

void BM_MemcpyRows(benchmark::State& state)
{
    std::vector<uint8_t> source(4000 + 512 * 600, 7), row(4000);
    size_t offset = 0;
    for (auto _ : state) {
        std::memcpy(row.data(), source.data() + offset, 4000);
        benchmark::DoNotOptimize(row.data());
        offset = (offset + 600) % (512 * 600);
    }
    state.SetBytesProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_MemcpyRows);

void BM_GrainValueAt(benchmark::State& state)
{
    install(512, 0x10000, 0x10000, 0x8000);
    // Scattered canvas points, drawn before timing so that only the lookups are measured.
    constexpr size_t kPoints = 4096;
    std::vector<int16_t> columns(kPoints), rows(kPoints);
    uint32_t seed = 5;
    for (size_t i = 0; i < kPoints; ++i) {
        seed = seed * 1664525u + 1013904223u;
        columns[i] = int16_t((seed >> 8) % 4000);
        rows[i] = int16_t((seed >> 20) % 3000);
    }
    uint32_t sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kPoints; ++i)
            sum += paper_grain_value_at(columns[i], rows[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPoints));
}
BENCHMARK(BM_GrainValueAt);

void BM_LoadScaledPaper(benchmark::State& state)
{
    for (auto _ : state)
        install(1024, 0x8000, 0x18000, 0x9000);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadScaledPaper)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
