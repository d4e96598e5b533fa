// brush/dab_methods_internal.h: what the dab-method files share: the dab
// preamble, the undo snapshot flag, the tile pin, the tile callbacks and the
// span walker the span procedures are built on.
#pragma once
#include <cstdint>

#include "brush/dab_methods.h"
#include "brush/tile_driver.h"
#include "platform/okt_types.h"

struct TileCell;
struct TileSlot;

// The stroke's undo snapshot flag: set by the stroke's undo preparation,
// cleared while the stroke document keeps no undo.
uint8_t dab_undo_snapshot_flag();

// The common start of a dab: advances the per-dab clone state (`clone_dab`
// for the clone procedures), chooses the grain offset and maps the mask to
// its rectangle in `rect`; false when the rectangle misses the picture. Then
// jitters the clone point when the paint record asks.
bool dab_preamble(const DabMask* mask, OktPoint point, FloaterRecord* picture, int16_t clone_dab,
                  OktRect* rect);

// Refreshes the picture name and walks the tiles of `rect` in `mode` with
// `callback`, the mask as the request's datum.
void dab_visit_tiles(const DabMask* mask, const OktRect& rect, FloaterRecord* picture, DabPaintRecord* paint,
                     int16_t mode, TileCallback callback);

// Tile callbacks: each saves the tile for undo, pins it and calls a span slot.
void tile_callback_standard(const TileVisitRequest& request, const TileVisit& visit);
void tile_callback_mask_plane(const TileVisitRequest& request, const TileVisit& visit);
void tile_callback_wet_layer(const TileVisitRequest& request, const TileVisit& visit);
void tile_callback_depth(const TileVisitRequest& request, const TileVisit& visit);

// The offset of the mask's top-left corner from the tile origin, packed as
// the span procedures take it.
int32_t dab_tile_offset(const OktRect& rect, const TileVisit& visit);

// Keeps a tile's slot from being paged out while rows are written into it,
// and puts the slot's lock flag back as it found it.
class TilePin {
  public:
    explicit TilePin(const TileCell* cell);
    ~TilePin();
    TilePin(const TilePin&) = delete;
    TilePin& operator=(const TilePin&) = delete;

    // The tile's elements (240 per row), or null when the cell has no resident tile.
    uint32_t* pixels() const { return pixels_; }

  private:
    TileSlot* slot_ = nullptr;
    uint32_t locked_before_ = 0;
    uint32_t* pixels_ = nullptr;
};

// ---- Directional paper grain

// The 3 x 3 emboss kernel for a light angle (radians) and strength (16.16):
// cell i (row i / 3 - 1, column i mod 3 - 1) has d = sin(a) row + cos(a)
// column; the outer cells weigh s d / sum |d|, the centre 1 - s, each stored
// as round-half-up(k x 16384).
struct GrainEmbossKernel {
    int16_t weights[9] = {};
};
GrainEmbossKernel build_grain_emboss_kernel(double angle, int32_t strength);
// Embosses one row: `above` is the grain row above the output row, starting
// one column to the left; rows lie `stride` bytes apart. Each output is
// ((sum k g + 2048) >> 14) + 128, clamped to 0..255.
void emboss_grain_row(const GrainEmbossKernel& kernel, const uint8_t* above, int32_t count, int32_t stride,
                      uint8_t* out);
