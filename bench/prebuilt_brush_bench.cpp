// The pre-built brush cache and the captured dab, each beside its anchor in
// the same run:
// - brush_path_hash of a 120-byte path (goal: 5 M per second) beside a loop
//   that reads the same 4-byte words;
// - CBrushFile::Find of a missing key in a full directory (goal: under 2 us);
// - load_variant_from_prebuilt of a brush with 2 MB of masks (goal: at least
//   half the speed of a pread of its extent) beside that pread;
// - PenPack of the same brush (goal: at least half the speed of a memcpy of
//   its masks) beside that memcpy;
// - sample_captured_dab, a point and a row at a time (goal: 150 M per second).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brush/brush_packing.h"
#include "brush/captured_dab.h"
#include "brush/dab_builder.h"
#include "brush/prebuilt_brush_file.h"
#include "brush/variant_record.h"
#include "platform/okt_backend.h"
#include "platform/okt_memory.h"
#include "toolkit/be_io.h"
#include "toolkit/user_abort.h"

namespace {

const std::string kPath = std::string(
    "/usr/local/share/lumarti8/Brushes/Lumarti8 Brushes/Oils and Acrylics/Round Camelhair Soft Blend.xml");

std::string path_of_length(size_t length)
{
    std::string p = kPath;
    p.resize(length, 'x');
    return p;
}

void BM_BrushPathHash(benchmark::State& state)
{
    const std::string path = path_of_length(120);
    char buffer[kBrushPathBuffer] = {};
    std::memcpy(buffer, path.c_str(), path.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(brush_path_hash(buffer));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrushPathHash);

void BM_ReadSameWords(benchmark::State& state)
{
    const std::string path = path_of_length(120);
    char buffer[kBrushPathBuffer] = {};
    std::memcpy(buffer, path.c_str(), path.size());
    for (auto _ : state) {
        uint32_t h = 0;
        for (size_t i = 0; i < 120; i += 4)
            h ^= load_be32(buffer + i);
        benchmark::DoNotOptimize(h);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadSameWords);

// A scratch folder of the process's own, removed at exit.
const std::string& scratch_folder()
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/lumarti_prebuilt_bench_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { (void)std::system(("rm -rf '" + scratch_folder() + "'").c_str()); });
        return pattern;
    }();
    return folder;
}

// Headless, with every alert answered at once, before any benchmark runs.
[[maybe_unused]] const bool kHeadless = [] {
    OktSetBackend(OktMakeHeadlessBackend());
    set_alerts_silent(true);
    return true;
}();

void BM_FindMissingInFullDirectory(benchmark::State& state)
{
    const TQZString1023 path((scratch_folder() + "/full").c_str());
    if (!create_brush_file(path))
        return state.SkipWithError("no file");
    CBrushFile* file = open_brush_file(path);
    OktHandle record = OktNewHandleClear(16);
    for (int i = 0; i < kBrushFileEntries; ++i) {
        const std::string p = "/L/Category/Variant " + std::to_string(i) + ".xml";
        (void)file->Add(record, i + 1, p.c_str());
    }
    OktDisposeHandle(record);
    if (file->FindFreeEntry() != -1)
        state.SkipWithError("the directory is not full");
    const std::string missing = "/L/Category/Missing.xml";
    for (auto _ : state)
        benchmark::DoNotOptimize(file->Find(0x7FFF0000, missing.c_str()));
    close_brush_file(file);
}
BENCHMARK(BM_FindMissingInFullDirectory)->Unit(benchmark::kNanosecond);

// A round variant whose table holds about 2 MB of masks.
BrushVariant two_megabyte_variant()
{
    BrushVariant v;
    v.dab_type = kDabCircular;
    v.radius = 300.0f;
    v.min_radius_fraction = 0.3f;
    v.radius_log = 1.1f;
    v.thinness = 1.0f;
    v.profile = kProfileCubic;
    return v;
}

// The built brush stored in a cache file of its own; the record's path.
const char* stored_brush()
{
    static const std::string path = [] {
        const TQZString1023 file((scratch_folder() + "/Pre-Built Brush File").c_str());
        if (!create_brush_file(file))
            std::abort();
        prebuilt_brush_file = open_brush_file(file);
        current_variant.Copy(two_megabyte_variant());
        if (build_current_dab(false) != kDabBuildDone)
            std::abort();
        const std::string p = scratch_folder() + "/L/Oils/Round.xml";
        prebuilt_store_current_variant(p.c_str());
        if (!prebuilt_has_variant(p.c_str()))
            std::abort();
        return p;
    }();
    return path.c_str();
}

int64_t record_bytes(const char* path)
{
    OktHandle h = prebuilt_load_variant(path);
    const int64_t bytes = h != nullptr ? OktGetHandleSize(h) : 0;
    OktDisposeHandle(h);
    return bytes;
}

void BM_LoadVariantFromPrebuilt(benchmark::State& state)
{
    const char* path = stored_brush();
    for (auto _ : state)
        load_variant_from_prebuilt(path);
    state.SetBytesProcessed(state.iterations() * record_bytes(path));
    state.counters["MB"] = double(record_bytes(path)) / 1e6;
}
BENCHMARK(BM_LoadVariantFromPrebuilt)->Unit(benchmark::kMicrosecond);

void BM_PreadOfTheExtent(benchmark::State& state)
{
    const char* path = stored_brush();
    const int64_t bytes = record_bytes(path);
    std::vector<char> buffer(static_cast<size_t>(bytes));
    const int fd = open((scratch_folder() + "/Pre-Built Brush File").c_str(), O_RDONLY);
    for (auto _ : state)
        benchmark::DoNotOptimize(pread(fd, buffer.data(), buffer.size(), kNewBrushFileBytes));
    close(fd);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PreadOfTheExtent)->Unit(benchmark::kMicrosecond);

// The built (not live) table, packed anew each time.
void BM_PenPack(benchmark::State& state)
{
    (void)stored_brush();
    current_variant.Copy(two_megabyte_variant());
    if (build_current_dab(false) != kDabBuildDone)
        return state.SkipWithError("the build failed");
    int64_t bytes = 0;
    for (auto _ : state) {
        bool live = false;
        OktHandle h = PenPack(live);
        bytes = OktGetHandleSize(h);
        OktDisposeHandle(h);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PenPack)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfTheMasks(benchmark::State& state)
{
    const int64_t bytes = record_bytes(stored_brush());
    std::vector<char> from(static_cast<size_t>(bytes), 1), to(static_cast<size_t>(bytes));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MemcpyOfTheMasks)->Unit(benchmark::kMicrosecond);

// A 64 x 64 bitmap sampled on a skewed grid that crosses every pixel
// boundary at odd fractions; the points of each grid row.
struct SampleGrid {
    static constexpr int32_t kSide = 64;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kSide * kSide);
    std::vector<OktFixed> ys, row_x;
    SampleGrid()
    {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 13);
        for (OktFixed y = 0; y < kSide << 16; y += 0x13579)
            ys.push_back(y);
        for (OktFixed x = 0; x < kSide << 16; x += 0x4321)
            row_x.push_back(x);
        captured_dab = CapturedDabBitmap{pixels.data(), kSide, kSide, nullptr};
    }
    ~SampleGrid() { captured_dab = CapturedDabBitmap{}; }
    int64_t points() const { return int64_t(ys.size() * row_x.size()); }
};

// One point at a time.
void BM_SampleCapturedDab(benchmark::State& state)
{
    const SampleGrid grid;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const OktFixed y : grid.ys)
            for (const OktFixed x : grid.row_x)
                sum += sample_captured_dab(x, y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * grid.points());
}
BENCHMARK(BM_SampleCapturedDab);

// A row at a time, as the dab builder samples.
void BM_SampleCapturedDabRow(benchmark::State& state)
{
    const SampleGrid grid;
    std::vector<OktFixed> row_y(grid.row_x.size());
    std::vector<uint8_t> out(grid.row_x.size());
    for (auto _ : state) {
        for (const OktFixed y : grid.ys) {
            std::fill(row_y.begin(), row_y.end(), y);
            sample_captured_dab_row(grid.row_x.data(), row_y.data(), int32_t(out.size()), out.data());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * grid.points());
}
BENCHMARK(BM_SampleCapturedDabRow);

} // namespace

BENCHMARK_MAIN();
