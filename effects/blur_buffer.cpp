// effects/blur_buffer.cpp: the step-doubling blur of a pixel block (blur_buffer.h).
#include "effects/blur_buffer.h"

#include <algorithm>

#include "effects/blur_engine.h"
#include "effects/blur_lines.h"
#include "platform/okt_memory.h"

namespace {

using namespace blur_lines;

// The column half of a pass: every row of `to` from the rows `step` above
// and below it in `from`, rows beyond the block repeating the edge row.
void smooth_columns(const BlurBuffer& from, const BlurBuffer& to, int32_t step)
{
    const int32_t columns = from.columns, last = from.rows - 1;
    for (int32_t r = 0; r <= last; ++r) {
        const uint32_t* row = from.pixels + r * columns;
        smooth_lines(from.pixels + std::max(r - step, 0) * columns, row,
                     from.pixels + std::min(r + step, last) * columns, columns, smooth3,
                     into(to.pixels + r * columns));
    }
}

// The row half: every row of `from` smoothed along itself, handed to
// store(row, i, value).
template <class Store> void smooth_rows(const BlurBuffer& from, int32_t step, Store store)
{
    for (int32_t r = 0; r < from.rows; ++r)
        smooth_run(
            from.pixels + r * from.columns, from.columns, step, smooth3, [](uint32_t edge) { return edge; },
            [&](int32_t i, uint32_t v) { store(r, i, v); });
}

} // namespace

void BlurBuffer::Clear()
{
    owns = 0;
    rows = columns = 0;
    pixels = nullptr;
}

void BlurBuffer::Free()
{
    if (owns != 0 && pixels != nullptr)
        OktDisposePtr(pixels);
}

void BlurBuffer::Blur(float radius)
{
    BlurBuffer view;
    view.Clear();
    view.rows = rows;
    view.columns = columns;
    view.pixels = scratch;
    if (!(radius >= 2.0f))
        return;
    const BlurPlan passes = blur_plan(radius, rows, columns);
    if (!passes.run)
        return;
    for (int32_t k = 0; k < passes.whole; ++k)
        Pass(view, int32_t(1) << k);
    PassFraction(view, int32_t(1) << passes.whole, passes.weight);
}

void BlurBuffer::Pass(BlurBuffer& view, int32_t step)
{
    smooth_columns(*this, view, step);
    for (int32_t r = 0; r < rows; ++r)
        smooth_run_bytes(view.pixels + r * columns, columns, step, ~0u, pixels + r * columns);
}

void BlurBuffer::PassFraction(BlurBuffer& view, int32_t step, float weight)
{
    const int32_t w = weight_16_16(weight);
    smooth_columns(*this, view, step);
    smooth_rows(view, step, [this, w](int32_t r, int32_t i, uint32_t v) {
        uint32_t& p = pixels[r * columns + i];
        p = mix_pixel(p, v, w, ~0u);
    });
}
