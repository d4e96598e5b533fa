// raster/level_masks.cpp: the level masks, a row of squares at a time over
// two float rows.
#include "raster/level_masks.h"

#include <algorithm>
#include <utility>

#include "raster/float_grid_internal.h"
#include "raster/tile_rows.h"
#include "toolkit/rounding.h"

float level_share(float tl, float tr, float bl, float br)
{
    // Where each edge crosses the level, measured from the named corner.
    const auto t = [](float from, float to) { return from / (from - to); };
    const int which = (tl > 0) + 2 * (tr > 0) + 4 * (bl > 0) + 8 * (br > 0);
    switch (which) {
    case 0:
        return 0.0f;
    case 1:
        return t(tl, tr) * t(tl, bl) / 2;
    case 2:
        return t(tr, tl) * t(tr, br) / 2;
    case 3:
        return (t(tl, bl) + t(tr, br)) / 2;
    case 4:
        return t(bl, tl) * t(bl, br) / 2;
    case 5:
        return (t(tl, tr) + t(bl, br)) / 2;
    case 6: // the two corner triangles counted apart
        return (t(bl, br) * t(bl, tl) + t(tr, br) * t(tr, tl)) / 2;
    case 7:
        return 1 - t(br, bl) * t(br, tr) / 2;
    case 8:
        return t(br, tr) * t(br, bl) / 2;
    case 9:
        return (t(br, bl) * t(br, tr) + t(tl, bl) * t(tl, tr)) / 2;
    case 10:
        return (t(tr, tl) + t(br, bl)) / 2;
    case 11:
        return 1 - t(bl, br) * t(bl, tl) / 2;
    case 12:
        return (t(bl, tl) + t(br, tr)) / 2;
    case 13:
        return 1 - t(tr, br) * t(tr, tl) / 2;
    case 14:
        return 1 - t(tl, bl) * t(tl, tr) / 2;
    default: // 15: every corner above
        return 1.0f;
    }
}

namespace {

// Reads row y of the rectangle as heights above `level`, with one more entry
// repeating the last.
bool read_heights(TileGrid* grid, int16_t y, const OktRect& rect, float level, uint32_t* cells,
                  float* heights)
{
    const int16_t width = int16_t(rect.right - rect.left);
    if (!tile_grid_get_row(grid, y, rect.left, width, cells))
        return false;
    for (int16_t x = 0; x < width; ++x)
        heights[x] = float_grid::as_float(cells[x]) - level;
    heights[width] = heights[width - 1];
    return true;
}

// The level mask with each share's byte c written as (c << 24) | low, or as
// grey when `grey` is set. A row that cannot be read ends the walk.
bool level_map(TileGrid* grid, const OktRect& rect, float level, uint32_t low, bool grey,
               GridProgress progress)
{
    const int16_t width = int16_t(rect.right - rect.left);
    if (!grid)
        return false;
    if (width <= 0 || rect.bottom <= rect.top)
        return true;
    const auto out = float_grid::new_buffer<uint32_t>(width);
    auto upper = float_grid::new_buffer<float>(width + 1);
    auto lower = float_grid::new_buffer<float>(width + 1);
    if (!out || !upper || !lower)
        return false;
    if (!read_heights(grid, rect.top, rect, level, out.get(), upper.get()))
        return false;
    bool moved = true;
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        if (y + 1 < rect.bottom) {
            if (!read_heights(grid, int16_t(y + 1), rect, level, out.get(), lower.get()))
                return false; // the squares below would see stale heights
        } else {
            std::copy(upper.get(), upper.get() + width + 1, lower.get());
        }
        const float* a = upper.get();
        const float* b = lower.get();
        for (int16_t x = 0; x < width; ++x) {
            const uint32_t c = uint32_t(round_to_short(level_share(a[x], a[x + 1], b[x], b[x + 1]) * 255.0f));
            out[x] = grey ? c * 0x010101u : c << 24 | low;
        }
        moved &= tile_grid_put_row(grid, y, rect.left, width, out.get());
        std::swap(upper, lower);
        float_grid::report_row(progress, rect, y);
    }
    return moved;
}

} // namespace

bool float_grid_level_map(TileGrid* grid, const OktRect& rect, float level, GridProgress progress)
{
    return level_map(grid, rect, level, 0, true, progress);
}

bool float_grid_level_map_ex(TileGrid* grid, const OktRect& rect, float level, uint32_t colour,
                             GridProgress progress)
{
    return level_map(grid, rect, level, colour & 0xFFFFFFu, false, progress);
}
