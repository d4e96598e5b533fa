// layers/composite_masks.cpp: a floater's layer mask laid over its run.
#include <algorithm>

#include "layers/layer_mask_record.h"
#include "layers/row_compositor_internal.h"
#include "raster/tile_rows.h"

namespace compositor {
namespace {

// Mask values of row y from column x; positions outside the plane read its
// fill (an 8-bit plane is four values to a grid element).
void read_mask_bytes(TileGrid* plane, int32_t y, int32_t x, int32_t count, uint8_t* bytes)
{
    const int32_t width = int32_t(plane->columns) * kTileSide * 4;
    const int32_t height = int32_t(plane->rows) * kTileSide;
    const auto fill = uint8_t(plane->fill);
    const int32_t first = std::clamp(x, 0, width);
    const int32_t end = std::clamp(x + count, 0, width);
    if (y < 0 || y >= height || first >= end) {
        std::fill_n(bytes, count, fill);
        return;
    }
    std::fill_n(bytes, first - x, fill);
    tile_grid_get_byte_row(plane, int16_t(y), int16_t(first), int16_t(end - first), bytes + (first - x), 0);
    std::fill_n(bytes + (end - x), x + count - end, fill);
}

} // namespace

void apply_layer_mask(LayerMaskRecord& mask, int32_t y, int32_t column, int32_t count, uint32_t* pixels,
                      uint8_t* bytes)
{
    // A mask without a plane has nothing to say.
    TileGrid* plane = &mask.grid;
    if (plane->valid == 0)
        return;
    const OktRect bounds = mask.GetBounds();
    read_mask_bytes(plane, y - bounds.top, column - bounds.left, count, bytes);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t t = pixels[i] >> 24;
        if (t == 255)
            continue;
        const uint32_t masked = 255 - (((255 - t) * bytes[i]) >> 8);
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (masked << 24);
    }
}

} // namespace compositor
