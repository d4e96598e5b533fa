// tests/media/liquid_ink_cells.h: one cell of a liquid-ink layer's planes
// read or written through the tile rows, for the tests that lay ink: the
// volume plane holds a float a cell as its bits, the ink plane a pixel.
#pragma once
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "media/liquid_ink_layer.h"
#include "raster/tile_rows.h"

namespace liquid_ink_cells {

inline float volume(LiquidInkLayer* layer, int16_t x, int16_t y)
{
    uint32_t bits = 0;
    EXPECT_TRUE(tile_grid_get_row(&layer->third_plane, y, x, 1, &bits));
    return std::bit_cast<float>(bits);
}

inline void set_volume(LiquidInkLayer* layer, int16_t x, int16_t y, float v)
{
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    ASSERT_TRUE(tile_grid_put_row(&layer->third_plane, y, x, 1, &bits));
}

inline uint32_t ink(LiquidInkLayer* layer, int16_t x, int16_t y)
{
    uint32_t pixel = 0;
    EXPECT_TRUE(tile_grid_get_row(&layer->second_plane, y, x, 1, &pixel));
    return pixel;
}

} // namespace liquid_ink_cells
