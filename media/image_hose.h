// media/image_hose.h: image-hose painting.
//
// With a brush of the image-hose stroke type every dab paints one item of
// the current hose nozzle (media/nozzle.h), centred on the dab, instead of a
// round dab: into the canvas, an image layer or the current mask channel.
// The dab's rank values pick the item; angle 0 with scale 1.0 composites the
// item directly, anything else goes through the transform object.
//
// User-interface thread only: the row buffers are the nozzle's and are not
// re-entrant.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct FloaterRecord;
struct TileGrid;

// The item a dab's rank values choose (rank values 16.16 fractions or
// kHoseRankSequential), advancing the sequence counters of sequential ranks
// when `advance` is set; -1 without a nozzle.
int32_t hose_select_item(int32_t r1, int32_t r2, int32_t r3, bool advance);
// The item's cell in the nozzle picture (picture coordinates); false (and
// alert 388 when `alert`) when the cell does not lie fully inside it or the
// item is negative.
bool hose_item_cell(int32_t item, OktRect* cell, bool alert);
// The destination rectangle of a direct dab centred at the 16.16 `position`,
// snapped to whole cells when the brush grid is on.
OktRect hose_dab_rect(FixedPoint position);

// Paints one item at the 16.16 `position` of `target` (the canvas or an
// image layer; the front picture's current mask channel when that is
// current). True when an item was painted: `touched` is then the destination
// rectangle and the front picture is marked changed. False when there is no
// nozzle, the dab falls outside the target, the item lies outside the
// nozzle picture (alert 388). A turned or scaled dab goes through the
// rotated placement (effects/rotated_placement.h). `advance` lets the dab move the sequence counters.
bool hose_paint_dab(FloaterRecord* target, FixedPoint position, int32_t r1, int32_t r2, int32_t r3,
                    uint16_t angle, int32_t scale, OktRect* touched, int16_t advance);

// Composites one prepared item row (`count` 32-bit pixels, the top byte the
// transparency) into `layer`'s row `y` at column `x`, clipped to the layer,
// with the grain (when `grain`), mask-mode, layer-step and row-blender rules
// of a direct dab.
void layer_blend_row_at(FloaterRecord* layer, const uint32_t* row, int32_t x, int32_t y, int32_t count,
                        bool grain);

// Saves every tile of `grid` that `rect` touches into the current undo
// record before it is painted (tile columns of 240 pixels, 960 for 8-bit
// mask grids). Nothing is saved while undo recording is off, or when
// `layer_is_new` is set.
void undo_save_rect_tiles(TileGrid* grid, const OktRect& rect, bool layer_is_new, bool eight_bit);
