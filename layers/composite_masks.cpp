// layers/composite_masks.cpp: a floater's layer mask laid over its run.
#include <algorithm>
#include <cstring>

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

// Four pixels or mask values at a time, in 32-bit lanes.
using MaskLanes = uint32_t __attribute__((vector_size(16)));
using MaskByteLanes = uint8_t __attribute__((vector_size(4)));

// Each transparency t becomes 255 - (((255 - t) x m) >> 8). A clear pixel
// (t = 255) comes out of the formula clear, so every lane takes the same
// steps and four pixels go at once; the tail goes one by one.
template <class Word> Word masked_pixel(Word pixel, Word value)
{
    const Word opacity = 255 - (pixel >> 24);
    const Word masked = 255 - ((opacity * value) >> 8);
    return (pixel & 0x00FFFFFFu) | (masked << 24);
}

void scale_transparency(uint32_t* pixels, const uint8_t* values, int32_t count)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        MaskLanes lanes;
        std::memcpy(&lanes, pixels + i, sizeof lanes);
        MaskByteLanes bytes;
        std::memcpy(&bytes, values + i, sizeof bytes);
        lanes = masked_pixel(lanes, __builtin_convertvector(bytes, MaskLanes));
        std::memcpy(pixels + i, &lanes, sizeof lanes);
    }
    for (; i < count; ++i)
        pixels[i] = masked_pixel<uint32_t>(pixels[i], values[i]);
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
    scale_transparency(pixels, bytes, count);
}

} // namespace compositor
