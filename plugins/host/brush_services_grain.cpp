#include "plugins/host/brush_services.h"

#include <vector>

#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "materials/paper_grain.h"
#include "plugins/host/brush_services_internal.h"
#include "toolkit/random.h"

namespace {

OktPoint g_dab_grain_offset;      // (h, v) of the current dab
std::vector<uint8_t> g_grain_row; // the row copy for runs that leave the buffer's row

// x mod n in 0..n-1 for n > 0.
int32_t wrap_to_paper(int32_t x, int32_t n)
{
    const int32_t r = x % n;
    return r < 0 ? r + n : r;
}

} // namespace

const uint8_t* klwGetPaperGrainAt(int16_t x, int16_t y, int16_t count)
{
    assert_stroke_thread();
    const CurrentPaper& paper = current_paper();
    if (count <= 0 || grain_buffer() == nullptr || paper.rows <= 0 || paper.width <= 0)
        return nullptr;
    // The lookup subtracts the paper's own position; the dab's offset replaces it.
    const int16_t row =
        int16_t(wrap_to_paper(int32_t(y) - g_dab_grain_offset.v + paper.offset_row, paper.rows));
    const int16_t column =
        int16_t(wrap_to_paper(int32_t(x) - g_dab_grain_offset.h + paper.offset_column, paper.width));
    if (g_grain_row.size() < size_t(count))
        g_grain_row.resize(size_t(count));
    return paper_grain_run(row, column, count, g_grain_row.data());
}

int32_t klwRandomizeGrainOffset()
{
    assert_stroke_thread();
    const CurrentPaper& paper = current_paper();
    if ((current_variant.behavior_flags & kBehaviorRandomGrainLookup) != 0) {
        const int32_t h = (random_word() * paper.width) >> 16;
        const int32_t v = (random_word() * paper.rows) >> 16;
        g_dab_grain_offset = OktPoint{int16_t(v), int16_t(h)};
    } else {
        g_dab_grain_offset = OktPoint{paper.offset_row, paper.offset_column};
    }
    return kKlwNoError;
}

int32_t klwRandomizeSourceOffset()
{
    return klwRandomizeGrainOffset();
}

OktPoint dab_grain_offset()
{
    return g_dab_grain_offset;
}
