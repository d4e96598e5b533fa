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

#include "bench/brush_bench_library.h"
#include "bench/script_bench_support.h"

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "fileio/jpeg_file.h"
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

// One category of 30 variants, each with its definition, dab icon and
// stroke preview, in a library made current.
class BenchLibrary {
  public:
    BenchLibrary()
    {
        brush_bench::start_headless_program(program_.path);
        const std::string library = "Bench Brushes";
        const fs::path category =
            brush_bench::lay_out_category(library, "Bench", kVariants, [](BrushVariant&, int) {});
        for (int i = 0; i < kVariants; ++i) {
            const std::string name = "Variant " + std::to_string(100 + i);
            files_.push_back(category / (name + ".nib"));
            files_.push_back(category / (name + ".stk"));
        }
        brush_bench::set_counted(current_library_name, library);
        std::memcpy(current_category_name, kCategory, sizeof kCategory);
    }
    ~BenchLibrary() { clear_variant_icon_cache(); }
    const std::vector<fs::path>& files() const { return files_; }

  private:
    script_bench::TempDir program_;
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
            if (jpeg_read_pixel_file(file.c_str(), &height, &width, &pixels, false) == nullptr)
                state.SkipWithError("a picture could not be read");
            OktDisposePtr(pixels);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVariants);
}
BENCHMARK(BM_ReadTheSameJpegFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
