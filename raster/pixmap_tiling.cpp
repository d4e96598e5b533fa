// Tiling a small pixel map over the whole of a larger one.
#include "raster/pixmap.h"

#include "raster/pixmap_internal.h"

using namespace pixmap_detail;

namespace {

constexpr uint32_t kTilingTopByte = 0xFF000000;

inline uint32_t tile_colour(uint8_t grey)
{
    return grey * 0x010101u;
}

inline uint32_t tile_colour(uint32_t pixel)
{
    return pixel & ~kTilingTopByte;
}

// Each destination pixel takes the colour of the tile pixel at its place
// moved by the offsets, modulo the tile's size, and keeps its top byte.
// Offsets are not negative, so the remainders are plain ones.
template <class Tile>
void fill_tiled(PixelMapHandle destination, int16_t h_offset, int16_t v_offset, PixelMapHandle tile_map)
{
    const PixmapRows<uint32_t> d = open_pixmap<uint32_t>(destination);
    const PixmapRows<Tile> tile = open_pixmap<Tile>(tile_map);
    if (!d || !tile || tile.height == 0 || tile.width == 0 || h_offset < 0 || v_offset < 0)
        return;
    const int32_t first_column = h_offset % tile.width;
    for (int32_t y = 0; y < d.height; ++y) {
        const Tile* tile_row = tile.row((y + v_offset) % tile.height);
        uint32_t* row = d.row(y);
        int32_t column = first_column;
        for (int32_t x = 0; x < d.width; ++x) {
            row[x] = (row[x] & kTilingTopByte) | tile_colour(tile_row[column]);
            if (++column == tile.width)
                column = 0;
        }
    }
}

} // namespace

void pixmap_fill_grey_tiled(PixelMapHandle destination, int16_t h_offset, int16_t v_offset,
                            PixelMapHandle tile8)
{
    fill_tiled<uint8_t>(destination, h_offset, v_offset, tile8);
}

void pixmap_fill_tiled(PixelMapHandle destination, int16_t h_offset, int16_t v_offset, PixelMapHandle tile)
{
    fill_tiled<uint32_t>(destination, h_offset, v_offset, tile);
}
