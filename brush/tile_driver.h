// brush/tile_driver.h: walks a rectangle of a picture tile by tile over the
// plane (or planes) a stroke writes.
//
// The driver chooses the planes by a mode, tells the paint record the pixel
// layout of the chosen plane, and calls a per-tile callback once for every
// tile the rectangle touches, row by row and left to right. It reads no pixels
// and loads no tiles: fetching a tile for writing (and saving it for undo) is
// the callback's job. It runs once per dab, so it does only integer work per
// tile. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DabPaintRecord;
struct FloaterRecord;
struct TileCell;
struct TileGrid;

// Tile modes: which planes a stroke writes.
constexpr int16_t kTileModeColor = 0;  // the colour plane
constexpr int16_t kTileModeWet = 1;    // the colour plane with the two wet planes
constexpr int16_t kTileModeMask = 2;   // a channel's one-byte plane, or the mask byte of the colour plane
constexpr int16_t kTileModeFourth = 3; // the fourth plane
constexpr int16_t kTileModeDepth = 4;  // the colour plane with the impasto depth plane
constexpr int16_t kTileWidthMaskPlane = 960; // a one-byte plane holds four pixels per element

// What the caller asks the driver to visit.
struct TileVisitRequest {
    FloaterRecord* picture = nullptr; // the layer or canvas whose planes are visited
    int16_t mode = kTileModeColor;
    const OktRect* rect = nullptr;   // picture pixels; bottom and right exclusive
    DabPaintRecord* paint = nullptr; // gets the plane's layout when not null
    void* user = nullptr;            // passed through (the dab mask)
};

// One tile, as the callback sees it. Cells are those of the same tile
// position in each chosen grid; a grid the mode does not choose is null.
struct TileVisit {
    TileGrid* main_grid = nullptr;
    TileGrid* second_grid = nullptr;
    TileGrid* third_grid = nullptr;
    TileCell* main_cell = nullptr;
    TileCell* second_cell = nullptr;
    TileCell* third_cell = nullptr;
    int16_t mode = 0;
    int16_t tile_left = 0, tile_top = 0; // pixel origin of the tile
    int16_t tile_width = 0;              // 240, or 960 on a one-byte plane
    int16_t tile_height = 0;             // 240
    int16_t column = 0, row = 0;         // tile position in the grid
};

using TileCallback = void (*)(const TileVisitRequest& request, const TileVisit& visit);

// The planes a mode chooses for the current stroke, and the layout the row
// routines must use. `visit` is false when the mode's conditions fail.
struct TargetPlanes {
    bool visit = false;
    TileGrid* main_grid = nullptr;
    TileGrid* second_grid = nullptr;
    TileGrid* third_grid = nullptr;
    int16_t tile_width = 240;
    bool writes_layout = false;
    int16_t bytes_per_pixel = 4;
    int16_t byte_index = 0;
};

// The planes `request.mode` chooses on `request.picture` under the current
// stroke (its selection kind, the variant's method and dab type). Mode 0 with
// a digital-wet method first makes sure the picture has its wet-paint object.
// A mode outside 0 to 4 is a program error.
TargetPlanes choose_target_planes(const TileVisitRequest& request);

// Visits the tiles of `planes` that the request's rectangle touches; writes the
// layout into the request's paint record first when the planes ask for it.
void visit_target_planes(const TileVisitRequest& request, const TargetPlanes& planes, TileCallback callback);

// choose_target_planes, then visit_target_planes.
void for_each_target_tile(const TileVisitRequest& request, TileCallback callback);
