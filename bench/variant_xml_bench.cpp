// Writing and reading brush definition files in a memory-backed folder
// ($XDG_RUNTIME_DIR, else /dev/shm, else the temporary folder): each
// iteration writes (or reads) one whole definition through the toolkit's file
// objects, as the brush library does. "items_per_second" is files per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "brush/variant_record.h"
#include "brush/variant_xml.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_fstream.h"
#include "toolkit/qz_string.h"

namespace {

// Both benchmarks step through this many files in turn, so iteration 256 is back at file 0.
constexpr int kFiles = 256;

// A variable that is unset or names no directory is passed over for the next candidate. The
// subfolder belongs to the benchmark, which lets each run delete it whole at the end.
std::filesystem::path memory_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    for (const char* candidate : {runtime, "/dev/shm"}) {
        if (candidate != nullptr && std::filesystem::is_directory(candidate))
            return std::filesystem::path(candidate) / "variant_xml_bench";
    }
    return std::filesystem::temp_directory_path() / "variant_xml_bench";
}

// Counts the reported problems and prints nothing, so that the read loop can be judged once it is
// over.
class Silent final : public BrushFileReporter {
  public:
    void Report(const std::string&, const BrushFileProblem&) override { ++count; }
    int count = 0;
};

// The name is a counted string, its length in byte 0 and no terminator: n = 12 gives 10 followed
// by "Variant 12". The radius grows with n, so the definitions differ in more than their names.
BrushVariant bench_variant(int n)
{
    BrushVariant v;
    const std::string name = "Variant " + std::to_string(n);
    v.variant_name[0] = uint8_t(name.size());
    std::memcpy(v.variant_name + 1, name.data(), name.size());
    v.dab_type = kDabCamelHair;
    v.pen_type = kMethodGrainBandpassOpacity;
    v.liquid_ink_type = kInkPlusColor;
    v.profile = kProfileCubic;
    v.radius = 10.0f + float(n);
    v.min_radius_fraction = 0.25f;
    v.radius_log = 1.01f;
    v.base_angle = 0.5f;
    v.thinness = 1.0f;
    v.opacity = 0.75f;
    v.grain = 0.5f;
    v.advance = 0.1f;
    v.behavior_flags = kBehaviorGrain | kBehaviorBristleModel;
    v.brush_control_flags = kControlSpacingSize | kControlBleed;
    v.brush_control_flags2 = kControl2Size | kControl2Angle;
    v.radius_animator = kExpressionPressure;
    return v;
}

// The caller holds the returned reference and must give it back with Release.
IQZFile* file_at(const std::filesystem::path& path)
{
    IQZFile* file = nullptr;
    new_file_object(&file);
    if (file != nullptr)
        (void)file->SetFullPath(TQZDynamicString(path.c_str()), false);
    return file;
}

std::filesystem::path file_path(const std::filesystem::path& folder, int n)
{
    return folder / ("Variant " + std::to_string(n) + ".xml");
}

void write_definition(const std::filesystem::path& path, BrushVariant& v)
{
    IQZFile* file = file_at(path);
    {
        // The inner scope destroys the stream while the file it was given is still held; Release
        // comes only after that.
        TQZfstream out(file, kQZStreamWrite, 8192, nullptr);
        WriteXml(v, out);
    }
    file->Release();
}

void BM_WriteDefinitions(benchmark::State& state)
{
    const std::filesystem::path folder = memory_folder();
    std::filesystem::create_directories(folder);
    std::vector<BrushVariant> variants;
    // Built before the timed loop, so an iteration pays for the path, the file object and the
    // writing, not for filling in a record.
    for (int n = 0; n < kFiles; ++n)
        variants.push_back(bench_variant(n));
    int n = 0;
    for (auto _ : state) {
        write_definition(file_path(folder, n), variants[std::size_t(n)]);
        n = (n + 1) % kFiles;
    }
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteDefinitions);

void BM_ReadDefinitions(benchmark::State& state)
{
    const std::filesystem::path folder = memory_folder();
    std::filesystem::create_directories(folder);
    // The files must all exist before timing starts, since the loop below only reads.
    for (int n = 0; n < kFiles; ++n) {
        BrushVariant v = bench_variant(n);
        write_definition(file_path(folder, n), v);
    }
    Silent problems;
    int n = 0;
    bool all_read = true;
    for (auto _ : state) {
        IQZFile* file = file_at(file_path(folder, n));
        BrushVariant v;
        // all_read stands last so that an earlier failure cannot short-circuit the work: if file 3
        // fails, file 4 is still opened and read, yet the result stays false.
        all_read = file->SetOpenMode(1) == 0 && file->Open() == 0 &&
                   read_variant_xml(v, file, "Variant.xml", problems) && all_read;
        file->Close();
        file->Release();
        benchmark::DoNotOptimize(v.radius);
        n = (n + 1) % kFiles;
    }
    // A reported problem fails the run even when every read returned true.
    if (!all_read || problems.count != 0)
        state.SkipWithError("a definition did not read back");
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadDefinitions);

} // namespace

BENCHMARK_MAIN();
