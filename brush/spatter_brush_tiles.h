// brush/spatter_brush_tiles.h: the tile walk of the engines that paint pixel
// by pixel (the spray's drops and single pixels, the projection airbrush's
// cones).
//
// A pass chooses the plane it writes (colour, depth, a selection plane), visits
// every tile of that plane under its rectangle, saves each tile for undo
// before the first write of the step, pins it and binds a view over the
// tile's own memory; the engine then rasterizes rows in tile coordinates and
// hands each row's coverage to deposit_coverage_row, which scales it by the
// canvas mask where one applies and blends it in. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/int_rect.h"

struct FloaterRecord;

// One tile bound for drawing.
struct EngineTile {
    uint32_t* pixels = nullptr; // 32-bit view of the tile's whole 240 x 240 memory (colour or depth)
    uint8_t* bytes = nullptr;   // 8-bit view of a selection plane
    int32_t byte_stride = 0;    // bytes a row of the 8-bit view
    bool mask_byte = false;     // paint only the top (mask) byte of each pixel
    int32_t left = 0, top = 0;  // layer coordinates of the tile's first pixel
    IntRect clip;               // the tile's pixels inside the layer, tile coordinates
    // The canvas whose mask bytes scale the coverage (with a stroke mask mode
    // other than 1), and the document position of the tile's first pixel.
    FloaterRecord* mask_layer = nullptr;
    int32_t document_x = 0, document_y = 0;
};

// The plane a pixel pass writes: 4 during a depth pass, 2 with a selection of
// kind 1 to 4, 1 (`wet_allowed` only) when the target is a water-colour layer
// other than the stroke document, else 0.
int16_t engine_plane_mode(const FloaterRecord* target, bool wet_allowed);

// Rasterizes inside one tile; `area` is the pass's rectangle in tile
// coordinates, already clipped to the tile's part of the layer (not empty).
using EngineTileRaster = void (*)(const EngineTile& tile, const IntRect& area, void* data);
// Whether a pass painting several marks under one rectangle draws anything
// in the tile whose part of the layer is `tile` (layer coordinates); a tile
// it does not want is neither saved for undo nor drawn.
using EngineTileWanted = bool (*)(const IntRect& tile, const void* data);

// Visits every tile of the `mode` plane of `target` under `rect` (layer
// coordinates, clipped to the layer by the caller), row by row and left to
// right, skipping those `wanted` (when given) turns down. A tile whose undo
// save fails, and every tile after it in the step, is skipped; so is a tile
// without pixels. Mode 1 paints nothing here: the water-colour planes are
// not available.
void for_each_engine_tile(FloaterRecord* target, int16_t mode, const IntRect& rect, EngineTileRaster raster,
                          void* data, EngineTileWanted wanted = nullptr);

// True when deposit_coverage_row lays rows of the tile with blend_plain_row
// (after any canvas mask has scaled them): a 32-bit colour view, outside a
// depth pass and without layer transparency.
bool engine_tile_blends_plain(const EngineTile& tile);

// Lays one row of coverage (0..0x10000 per pixel, scaled in place by the
// canvas mask when the tile has a mask layer) into row `y` of the tile from
// column `first`: into the top byte or the 8-bit view with
// blend_coverage_byte, else with blend_coverage_pixel. The colour is
// `colours[i]` when given, else `colour`.
void deposit_coverage_row(const EngineTile& tile, int32_t y, int32_t first, int32_t count, int32_t* coverage,
                          uint32_t colour, const uint32_t* colours);

// The most pixels a row of a tile can hold (the width of an 8-bit plane's tile).
constexpr int32_t kEngineRowCapacity = 960;
