// A variant loaded by its place in its category, load_variant_at_index
// (goal: under 5 ms), in a small library: with the category's cells from the
// cell cache and its brush from the pre-built brush file, beside the same
// variant built from its files (the cell cache emptied and the brush dropped
// from the pre-built file before each round). The library lives in a program
// folder of the process's own, removed afterwards. Items are variants.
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
#include "brush/dab_builder.h"
#include "brush/prebuilt_brush_file.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "fileio/jpeg_file.h"
#include "platform/okt_backend.h"
#include "platform/okt_files.h"
#include "platform/okt_headless.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "toolkit/qz_string.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/user_abort.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVariants = 8;
constexpr int16_t kIndex = 3; // the variant loaded, one-based
const uint8_t kCategory[] = {4, 'P', 'e', 'n', 's'};

// One category of round variants of radius 10 to 17, each with its
// definition, dab icon and stroke preview, in a library opened as the
// program opens it, with its pre-built brush file and a preferences file.
class BenchLibrary {
  public:
    BenchLibrary()
    {
        brush_bench::start_headless_program(program_.path);
        if (!load_bristle_table())
            std::abort();
        open_prefs_file();
        const std::string library = "Bench Brushes";
        brush_bench::lay_out_category(library, "Pens", kVariants, [](BrushVariant& variant, int i) {
            variant.dab_type = kDabCircular;
            variant.radius = float(10 + i);
            variant.min_radius_fraction = 1.0f;
            variant.radius_log = 1.1f;
            variant.thinness = 1.0f;
            variant.profile = kProfileLinear;
            variant.pen_type = 1;
            variant.opacity = 1.0f;
        });
        uint8_t counted[256];
        brush_bench::set_counted(counted, library);
        if (!open_brush_library(counted))
            std::abort();
        (void)open_prebuilt_brush_file();
        if (prebuilt_brush_file == nullptr)
            std::abort();
        clear_variant_icon_cache();
        select_brush_category(kCategory);
        if (variant_selector() == nullptr || variant_selector()->cell_count() != kVariants)
            std::abort();
    }
    ~BenchLibrary()
    {
        delete_variant_selector();
        delete_brush_selector();
        clear_variant_icon_cache();
        close_brush_file(prebuilt_brush_file);
        prebuilt_brush_file = nullptr;
        OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = -1;
    }

  private:
    void open_prefs_file()
    {
        OktFileSpec spec;
        spec.volume = program_folder.volume;
        spec.parID = program_folder.dirID;
        std::memcpy(spec.name, "\x05Prefs", 6);
        OktFSpCreateResFile(&spec, 0, 0, 0);
        prefs_file_refnum = OktFSpOpenResFile(&spec, kOktResReadWrite);
        if (prefs_file_refnum <= 0)
            std::abort();
    }

    script_bench::TempDir program_;
};

BenchLibrary& bench_library()
{
    static BenchLibrary library;
    return library;
}

// The pre-built brush file's path of the variant at `index` (one-based).
std::string variant_path(int16_t index)
{
    TQZString1023 path;
    uint8_t name[256];
    brush_bench::set_counted(name, "Variant " + std::to_string(100 + index - 1));
    if (!variant_file_path(kCategory, name, path))
        std::abort();
    return path.Text();
}

// Rounds alternate between two neighbours, as a person trying variants
// does, so that each saves the one before and files its own name as the
// category's current variant.
int16_t index_of_round(int64_t round)
{
    return int16_t(kIndex + (round & 1));
}

void check_loaded(benchmark::State& state, int16_t index)
{
    if (current_variant_index != index || current_variant.radius != float(10 + index - 1) ||
        !prebuilt_has_variant(variant_path(index).c_str()))
        state.SkipWithError("the variant was not loaded and filed in the pre-built brush file");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The category's cells from the cell cache, the brush from the pre-built
// brush file.
void BM_LoadFromTheCache(benchmark::State& state)
{
    bench_library();
    fill_variant_selector(variant_selector(), kCategory);
    for (int16_t i = 0; i < 2; ++i)
        load_variant_at_index(index_of_round(i));
    int64_t round = 0;
    for (auto _ : state)
        load_variant_at_index(index_of_round(round++));
    check_loaded(state, index_of_round(round - 1));
}
BENCHMARK(BM_LoadFromTheCache)->Unit(benchmark::kMillisecond);

// The anchor: the same variants built from their files, the cells read afresh.
void BM_BuildFromTheFiles(benchmark::State& state)
{
    bench_library();
    int64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clear_variant_icon_cache();
        fill_variant_selector(variant_selector(), kCategory);
        prebuilt_remove_variant(variant_path(index_of_round(round)).c_str());
        state.ResumeTiming();
        load_variant_at_index(index_of_round(round++));
    }
    check_loaded(state, index_of_round(round - 1));
}
BENCHMARK(BM_BuildFromTheFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
