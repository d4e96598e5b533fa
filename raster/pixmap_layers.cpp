// Pixel maps made from layers and from the paper grain.
#include "raster/pixmap.h"

#include "materials/paper_grain.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/pixmap_internal.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"

using namespace pixmap_detail;

namespace {

// Builds new maps from a layer's colour plane or from the current paper's grain. Each builder
// sizes a map, opens its rows and fills them from top to bottom, and the caller owns the map
// returned. Layer rows can fail to read, so those maps sit in a guard that disposes of them unless
// the last row is reached. Bounds that are inside out give a negative size, which ends in null,
// and so does a missing layer or paper.
int16_t bounds_height(const FloaterRecord& layer)
{
    return int16_t(layer.bounds.bottom - layer.bounds.top);
}

int16_t bounds_width(const FloaterRecord& layer)
{
    return int16_t(layer.bounds.right - layer.bounds.left);
}

// Reads row y of the layer's content bounds (layer coordinates: the bounds
// less the layer's origin) from its colour plane.
bool read_bounds_row(FloaterRecord* layer, int32_t y, uint32_t* row)
{
    // With bounds.top 120 and v 100, row 5 of the map is row 25 of the plane.
    return tile_grid_get_row(&layer->color_plane, int16_t(layer->bounds.top + y - layer->v),
                             int16_t(layer->bounds.left - layer->h), bounds_width(*layer), row);
}

bool has_paper()
{
    // Without this test a paper of size 0 would yield a valid map with no pixels instead of null.
    return current_paper().rows > 0 && current_paper().width > 0;
}

} // namespace

// A row that cannot be read (a tile lost, or no memory for it) fails the
// whole map: its pixels would be whatever the block held before.
PixelMapHandle layer_to_pixmap(FloaterRecord* layer)
{
    if (layer == nullptr)
        return nullptr;
    MapUnderConstruction map(pixmap_new(bounds_height(*layer), bounds_width(*layer)));
    const PixmapRows<uint32_t> rows = open_pixmap<uint32_t>(map.get());
    // This one test also covers a failed allocation, since a null map opens as no rows.
    if (!rows)
        return nullptr;
    for (int32_t y = 0; y < rows.height; ++y)
        if (!read_bounds_row(layer, y, rows.row(y)))
            return nullptr;
    return map.release();
}

PixelMapHandle layer_mask_to_pixmap8(FloaterRecord* layer)
{
    if (layer == nullptr)
        return nullptr;
    MapUnderConstruction map(pixmap8_new(bounds_height(*layer), bounds_width(*layer)));
    const PixmapRows<uint8_t> rows = open_pixmap<uint8_t>(map.get());
    if (!rows)
        return nullptr;
    // The plane delivers whole 32-bit pixels, four times the width of a mask row, so they need a
    // buffer of their own.
    RowBuffer<uint32_t> pixels(rows.width);
    if (!pixels)
        return nullptr;
    for (int32_t y = 0; y < rows.height; ++y) {
        if (!read_bounds_row(layer, y, pixels.get()))
            return nullptr;
        uint8_t* row = rows.row(y);
        // Only the transparency is kept: 0x80FF0000 becomes 128. An opaque pixel gives 0 and a
        // clear one 255, the sense pixmap_shade_by_mask8 expects, where 255 leaves the destination
        // alone.
        for (int32_t x = 0; x < rows.width; ++x)
            row[x] = uint8_t(pixels.get()[x] >> 24);
    }
    return map.release();
}

PixelMapHandle current_layer_to_pixmap()
{
    const DocumentRecord* document = front_document();
    // A document without a current floater passes null on, and layer_to_pixmap answers that with
    // null.
    return document != nullptr ? layer_to_pixmap(document->current_floater) : nullptr;
}

PixelMapHandle paper_grain_to_pixmap8()
{
    if (!has_paper())
        return nullptr;
    const PixelMapHandle map = pixmap8_new(current_paper().rows, current_paper().width);
    const PixmapRows<uint8_t> rows = open_pixmap<uint8_t>(map);
    if (!rows)
        return nullptr;
    // Grain is already one byte per element, so it goes straight into the map's rows.
    for (int32_t y = 0; y < rows.height; ++y)
        get_paper_grain_row(int16_t(y), 0, int16_t(rows.width), rows.row(y));
    return map;
}

PixelMapHandle paper_grain_to_pixmap(uint32_t color_a, uint32_t color_b)
{
    if (!has_paper())
        return nullptr;
    MapUnderConstruction map(pixmap_new(current_paper().rows, current_paper().width));
    const PixmapRows<uint32_t> rows = open_pixmap<uint32_t>(map.get());
    if (!rows)
        return nullptr;
    RowBuffer<uint8_t> grain(rows.width);
    if (!grain)
        return nullptr;
    for (int32_t y = 0; y < rows.height; ++y) {
        get_paper_grain_row(int16_t(y), 0, int16_t(rows.width), grain.get());
        uint32_t* row = rows.row(y);
        // Multiplying by 257 spreads the grain byte over the full 16-bit range: 0 stays 0, 128
        // becomes 32896 and 255 becomes 65535.
        for (int32_t x = 0; x < rows.width; ++x)
            row[x] = mix_colors_dithered(color_a, color_b, grain.get()[x] * 257u);
    }
    return map.release();
}
