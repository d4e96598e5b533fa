// A variant selector filled with the 30 variants of one category (goal:
// under 30 ms a fill): from the category's files, with the cell cache
// emptied before each round, and from the cache. Beside them the anchor:
// the same 60 JPEG files (a dab icon and a stroke preview per variant) read
// by a plain loop. The library lives in a fresh folder of the brushes
// folder, removed afterwards. Items are variants.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/script_bench_support.h"

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "fileio/jpeg_files.h"
#include "platform/okt_backend.h"
#include "platform/okt_files.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "shell/alerts.h"
#include "toolkit/qz_string.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/user_abort.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVariants = 30;
const uint8_t kCategory[] = {5, 'B', 'e', 'n', 'c', 'h'};

void set_counted(uint8_t* out, const std::string& text)
{
    out[0] = uint8_t(text.size());
    std::memcpy(out + 1, text.data(), text.size());
}

void write_jpeg(const fs::path& path, int32_t width, int32_t height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    if (jpeg_write_pixels_file(path.c_str(), width, height, pixels.data()) != kJpegWriteDone)
        std::abort();
}

// One category of 30 variants, each with its definition, dab icon and
// stroke preview, in a library made current.
class BenchLibrary {
  public:
    BenchLibrary()
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{768, 1024}));
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        if (OktOpenStandardResources() != kOktNoErr)
            std::abort();
        set_alerts_silent(true);
        uint8_t folder[256];
        OktCToPascal(program_.path.c_str(), folder);
        if (OktHSetVol(folder, 0, 0) != kOktNoErr ||
            OktHGetVol(nullptr, &program_folder.volume, &program_folder.dirID) != kOktNoErr)
            std::abort();
        TQZString1023 brushes;
        if (!brushes_folder_path(brushes))
            std::abort();
        const std::string library = "Bench Brushes";
        root_ = fs::path(brushes.Text()) / library;
        const fs::path category = root_ / "Bench";
        fs::create_directories(category);
        write_jpeg(root_ / "Bench.jpg", 30, 30);
        for (int i = 0; i < kVariants; ++i) {
            const std::string name = "Variant " + std::to_string(100 + i);
            BrushVariant variant{};
            set_counted(variant.variant_name, name);
            if (!write_variant_file(variant, TQZDynamicString((category / (name + ".xml")).c_str())))
                std::abort();
            write_jpeg(category / (name + ".nib"), 30, 30);
            write_jpeg(category / (name + ".stk"), 151, 24);
            files_.push_back(category / (name + ".nib"));
            files_.push_back(category / (name + ".stk"));
        }
        set_counted(current_library_name, library);
        std::memcpy(current_category_name, kCategory, sizeof kCategory);
    }
    ~BenchLibrary() { clear_variant_icon_cache(); }
    const std::vector<fs::path>& files() const { return files_; }

  private:
    script_bench::TempDir program_;
    fs::path root_;
    std::vector<fs::path> files_;
};

BenchLibrary& bench_library()
{
    static BenchLibrary library;
    return library;
}

void check_filled(benchmark::State& state, const CVariantSelector& selector)
{
    if (selector.cell_count() != kVariants || selector.GetCellItem(kVariants - 1) == nullptr)
        state.SkipWithError("the selector was not filled with every variant and its icon");
    state.SetItemsProcessed(int64_t(state.iterations()) * kVariants);
}

void BM_FillFromTheFiles(benchmark::State& state)
{
    bench_library();
    CVariantSelector selector(OktRect{}, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        clear_variant_icon_cache();
        state.ResumeTiming();
        fill_variant_selector(&selector, kCategory);
    }
    check_filled(state, selector);
}
BENCHMARK(BM_FillFromTheFiles)->Unit(benchmark::kMillisecond);

void BM_FillFromTheCache(benchmark::State& state)
{
    bench_library();
    CVariantSelector selector(OktRect{}, nullptr, nullptr);
    fill_variant_selector(&selector, kCategory);
    for (auto _ : state)
        fill_variant_selector(&selector, kCategory);
    check_filled(state, selector);
}
BENCHMARK(BM_FillFromTheCache)->Unit(benchmark::kMillisecond);

// The anchor: the fill's 60 pictures read and freed, nothing else.
void BM_ReadTheSameJpegFiles(benchmark::State& state)
{
    const std::vector<fs::path>& files = bench_library().files();
    for (auto _ : state) {
        for (const fs::path& file : files) {
            int32_t width = 0, height = 0;
            uint32_t* pixels = nullptr;
            if (jpeg_read_file_image_2(file.c_str(), &width, &height, &pixels, 0) != kJpegReadDone)
                state.SkipWithError("a picture could not be read");
            OktDisposePtr(pixels);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVariants);
}
BENCHMARK(BM_ReadTheSameJpegFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
