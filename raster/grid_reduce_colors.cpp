// raster/grid_reduce_colors.cpp: a rectangle of a tile grid reduced to a
// palette through the colour quantizer.
#include "fileio/color_quantizer.h"
#include "platform/okt_memory.h"
#include "raster/float_grid.h"
#include "raster/float_grid_internal.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"

namespace {

// The histogram is allocated, filled and read with this same depth, so the three calls must keep
// sharing it.
constexpr int16_t kReduceBits = 5;
constexpr int16_t kAlertReduceNoMemory = 11;

// Counts every row of the rectangle; false when a row cannot be read.
bool count_rows(TileGrid* grid, const OktRect& rect, uint32_t* row, GridProgress progress)
{
    const int16_t width = int16_t(rect.right - rect.left);
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        if (!tile_grid_get_row(grid, y, rect.left, width, row))
            return false;
        histogram_add_pixels(row, width, kReduceBits);
        float_grid::report_row(progress, rect, y);
    }
    return true;
}

// Keeps the high byte of each component: a red of 0x80FF lands as 0x80 in bits 16 to 23.
uint32_t palette_entry(const OktRGBColor& rgb)
{
    return uint32_t(rgb.red >> 8) << 16 | uint32_t(rgb.green >> 8) << 8 | uint32_t(rgb.blue >> 8);
}

} // namespace

bool grid_reduce_colors(TileGrid* grid, const OktRect& rect, int16_t count, uint32_t* palette,
                        GridProgress progress)
{
    // A rectangle 40000 wide becomes -25536 in this cast and is refused by the width test below.
    const int16_t width = int16_t(rect.right - rect.left);
    if (grid == nullptr || palette == nullptr || count < 1 || count > 256 || width <= 0 ||
        rect.bottom <= rect.top)
        return false;
    const auto row = float_grid::new_buffer<uint32_t>(width);
    if (!row || !histogram_alloc(kReduceBits)) {
        alert_message(kAlertReduceNoMemory);
        return false;
    }
    // The table is made only after every row has been counted, so a failed read never yields a
    // palette from part of the rectangle.
    const OktColorTableHandle table =
        count_rows(grid, rect, row.get(), progress) ? OktNewColorTable(count) : nullptr;
    const bool built = table != nullptr && build_color_table(table, 0, count, kReduceBits);
    // Runs whether or not the table was built, since the histogram was allocated by this point on
    // both paths.
    histogram_free();
    // The caller's palette is touched only on success; after any failure it keeps its former
    // contents.
    if (built)
        for (int16_t i = 0; i < count; ++i)
            palette[i] = palette_entry((*table)->ctTable[i].rgb);
    OktDisposeHandle(reinterpret_cast<OktHandle>(table));
    return built;
}
