// raster/float_grid.cpp: the float-grid conversions, a row at a time.
#include "raster/float_grid.h"

#include <algorithm>

#include "raster/float_grid_internal.h"
#include "raster/tile_rows.h"
#include "shell/progress.h"
#include "toolkit/rounding.h"

using float_grid::as_cell;
using float_grid::as_float;

// Both are 0 until an effect sets them, so every fraction is reported as 0 until then.
float kernel_progress_scale = 0.0f;
float kernel_progress_offset = 0.0f;

// In the third of four equal steps the scale is 0.25 and the offset 0.5; a fraction of 0.5 gives v
// = 0.625 and the result 40959. The clamp keeps the conversion within 16 bits: v = 1 gives 65535.
uint16_t kernel_progress_value(float fraction)
{
    const float v = std::clamp(kernel_progress_scale * fraction + kernel_progress_offset, 0.0f, 1.0f);
    return uint16_t(v * 65535.0f + 0.5f);
}

uint8_t kernel_progress(float fraction)
{
    return progress_update(kernel_progress_value(fraction), 1) ? 1 : 0;
}

namespace {

// Moves the rectangle's rows of two grids through two row buffers: `fn`
// gets both rows and says (by writing into them) what goes back.
template <class Fn>
bool pair_rows(TileGrid* a, TileGrid* b, const OktRect& rect, GridProgress progress, Fn&& fn)
{
    const int16_t width = int16_t(rect.right - rect.left);
    // The grids are tested before the rectangle, so a missing grid fails even when there is
    // nothing to move, while an empty rectangle succeeds without allocating.
    if (!a || !b)
        return false;
    if (width <= 0 || rect.bottom <= rect.top)
        return true;
    const auto row_a = float_grid::new_buffer<uint32_t>(width);
    const auto row_b = float_grid::new_buffer<uint32_t>(width);
    if (!row_a || !row_b)
        return false;
    bool moved = true;
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        // fn stands on the right of &=, so it runs for every row even after one has failed; a
        // single failure still makes the final result false.
        moved &= fn(y, width, row_a.get(), row_b.get());
        float_grid::report_row(progress, rect, y);
    }
    return moved;
}

uint8_t channel(uint32_t pixel, int shift)
{
    return uint8_t(pixel >> shift);
}

} // namespace

bool grid_copy_rect(TileGrid* source, TileGrid* target, const OktRect& rect, GridProgress progress,
                    uint8_t bytes)
{
    // Only the first row buffer is used. The && skips the write when the read failed, so stale
    // buffer contents never reach the target.
    return pair_rows(source, target, rect, progress, [&](int16_t y, int16_t width, uint32_t* row, uint32_t*) {
        if (bytes)
            return tile_grid_get_byte_row_to_lane(source, y, rect.left, width, row, 0, 0) &&
                   tile_grid_put_byte_row_from_lane(target, y, rect.left, width, row, 0, 0);
        return tile_grid_get_row(source, y, rect.left, width, row) &&
               tile_grid_put_row(target, y, rect.left, width, row);
    });
}

bool grid_swap_rect(TileGrid* a, TileGrid* b, const OktRect& rect, GridProgress progress)
{
    return pair_rows(a, b, rect, progress, [&](int16_t y, int16_t width, uint32_t* row_a, uint32_t* row_b) {
        // Both rows must be in the buffers before either grid is written, since each write
        // destroys the other's source. If a read fails, both grids keep this row.
        if (!tile_grid_get_row(a, y, rect.left, width, row_a) ||
            !tile_grid_get_row(b, y, rect.left, width, row_b))
            return false;
        // The result is held in put_a so that b is written even when writing a failed.
        const bool put_a = tile_grid_put_row(a, y, rect.left, width, row_b);
        return tile_grid_put_row(b, y, rect.left, width, row_a) && put_a;
    });
}

bool grid_multiply_rect(TileGrid* a, TileGrid* b, const OktRect& rect, GridProgress progress)
{
    return pair_rows(a, b, rect, progress, [&](int16_t y, int16_t width, uint32_t* row_a, uint32_t* row_b) {
        if (!tile_grid_get_row(a, y, rect.left, width, row_a) ||
            !tile_grid_get_row(b, y, rect.left, width, row_b))
            return false;
        for (int16_t x = 0; x < width; ++x) {
            uint32_t out = row_a[x] & 0xFF000000u;
            // The division by 256 keeps each product within its byte: 200 x 128 gives 100, and 255
            // x 255 gives 254, so white times white comes out one level darker. Only grid a is
            // written; b is just read.
            for (const int shift : {16, 8, 0})
                out |= uint32_t(channel(row_a[x], shift) * channel(row_b[x], shift) / 256) << shift;
            row_a[x] = out;
        }
        return tile_grid_put_row(a, y, rect.left, width, row_a);
    });
}

bool grid_to_luminance(TileGrid* grid, const OktRect& rect, GridProgress progress)
{
    return float_grid::transform_rows(grid, rect, progress, [](uint32_t* row, int16_t width) {
        for (int16_t x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            // The factors are the channel weights already divided by 255, so pure red gives about
            // 0.30 and white about 1. The float's bits replace the whole cell, top byte included.
            row[x] = as_cell(float(channel(p, 16)) * 0.0011764707f + float(channel(p, 8)) * 0.0023137254f +
                             float(channel(p, 0)) * 0.00043137255f);
        }
    });
}

bool grid_color_distance(TileGrid* grid, const OktRect& rect, uint32_t colour, GridProgress progress)
{
    return float_grid::transform_rows(grid, rect, progress, [colour](uint32_t* row, int16_t width) {
        for (int16_t x = 0; x < width; ++x) {
            int32_t sum = 0;
            for (const int shift : {16, 8, 0}) {
                const int32_t d = int32_t(channel(row[x], shift)) - int32_t(channel(colour, shift));
                sum += d * d;
            }
            // 65025 is 255 squared, so one channel at full difference counts 1 and black against
            // white gives 3. The results therefore span 0 to 3 and need float_grid_normalize
            // before float_grid_to_grey, which would show everything from 1 up as white.
            row[x] = as_cell(float(sum) / 65025.0f);
        }
    });
}

bool float_grid_normalize(TileGrid* grid, const OktRect& rect, float lo, float hi, GridProgress progress)
{
    // This test must come before the reciprocal below. With lo and hi both 0.5, a cell of 0.5
    // becomes 0 and one of 0.75 becomes 1.
    if (hi == lo)
        return float_grid::transform_rows(grid, rect, progress, [lo](uint32_t* row, int16_t width) {
            for (int16_t x = 0; x < width; ++x)
                row[x] = as_cell(as_float(row[x]) > lo ? 1.0f : 0.0f);
        });
    // With lo = 0.25 and hi = 0.75 the scale is 2, so 0.5 stays 0.5 and 0.75 becomes 1. When hi is
    // below lo the scale is negative and the mapping inverts: lo = 1, hi = 0 turns 0.25 into 0.75.
    const float scale = 1.0f / (hi - lo);
    return float_grid::transform_rows(grid, rect, progress, [lo, scale](uint32_t* row, int16_t width) {
        for (int16_t x = 0; x < width; ++x)
            row[x] = as_cell(std::clamp((as_float(row[x]) - lo) * scale, 0.0f, 1.0f));
    });
}

bool float_grid_to_grey(TileGrid* grid, const OktRect& rect, GridProgress progress)
{
    return float_grid::transform_rows(grid, rect, progress, [](uint32_t* row, int16_t width) {
        for (int16_t x = 0; x < width; ++x) {
            // Clamping comes before rounding, so the conversion to a short never sees a value out
            // of its range. A cell of 0.5 gives 127.5, rounded to 128, and the pixel 0x808080.
            const int32_t g = round_to_short(std::clamp(as_float(row[x]) * 255.0f, 0.0f, 255.0f));
            row[x] = uint32_t(g) * 0x010101u;
        }
    });
}
