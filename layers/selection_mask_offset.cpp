#include "layers/selection_rows.h"

#include <cstdint>

#include "raster/picture.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"

namespace {

constexpr uint32_t kUnselectedMask = 0xFF000000u;

// Destination row `y` of the moved mask, built from its source row (or none).
void build_moved_row(uint32_t* moved, const uint32_t* source, int32_t width, int32_t dx)
{
    for (int32_t x = 0; x < width; ++x) {
        const int32_t from = x - dx;
        moved[x] = source != nullptr && from >= 0 && from < width ? source[from] : kUnselectedMask;
    }
}

} // namespace

bool offset_selection_mask(DocumentRecord* document, int16_t dx, int16_t dy)
{
    if (dx == 0 && dy == 0)
        return true;
    const int32_t width = document->width, height = document->height;
    RowBuffer<uint32_t> source(width), moved(width);
    if (!source || !moved)
        return false;
    TileGrid* plane = &document->color_plane;
    // Rows run away from the motion, so that no source row is overwritten before it is read.
    const int32_t step = dy < 1 ? 1 : -1;
    for (int32_t y = dy < 1 ? 0 : height - 1; y >= 0 && y < height; y += step) {
        const int32_t from = y - dy;
        const bool has_source = from >= 0 && from < height;
        if (has_source && !tile_grid_get_row(plane, int16_t(from), 0, int16_t(width), source.get()))
            return false;
        build_moved_row(moved.get(), has_source ? source.get() : nullptr, width, dx);
        if (!tile_grid_put_row_mask(plane, int16_t(y), 0, int16_t(width), moved.get()))
            return false;
    }
    return true;
}
