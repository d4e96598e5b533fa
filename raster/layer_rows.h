// raster/layer_rows.h: writing a layer's colour through the document's selection.
//
// The top byte of a layer's colour element is its transparency, and in the
// document's canvas colour plane it is the selection mask: the weight of the
// old content (0 takes the new element, 255 keeps the old one). These writers
// keep both: a floater keeps its transparency and the canvas its mask, and
// while drawing is limited by the selection (the front document's
// `draw_limit_on`), the new colour only goes where the canvas mask lets it.
//
// `y` and `x` are in the layer's own coordinates; the canvas under a floater
// is found through the layer's origin and read clipped (outside the canvas it
// reads the canvas `fill`). The floater paths borrow the compositor's rows
// (layers/row_compositor.h), made on demand, so a run is at most
// kCompositeRunMax long there.
//
// Results: false, with nothing written, for a null layer, a null row, or when
// the row buffers cannot be had; false when a tile of the run could not be
// had (see raster/tile_rows.h). User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

// Writes the colour of `new_row` into the layer's colour plane. With the
// drawing unlimited only the low 24 bits are stored. Otherwise `new_row` is
// first mixed in place toward `old_row` (the layer's current row when null):
// by the canvas mask under a floater, by old's own top byte for the document;
// each element takes old's top byte. Then the whole row is written.
bool layer_put_color_row(FloaterRecord* layer, int16_t y, int16_t x, int16_t count, uint32_t* new_row,
                         const uint32_t* old_row);
bool layer_put_color_column(FloaterRecord* layer, int16_t y, int16_t x, int16_t count, uint32_t* new_column,
                            const uint32_t* old_column);

// Mixes `new_row` in place toward `old_row` and writes nothing: by old's top
// byte for the document or when the front document has no selection;
// otherwise by the canvas mask under the floater, over all four bytes with
// `low` set, else over the colour with old's top byte kept.
bool layer_blend_row_with_canvas(FloaterRecord* layer, int16_t y, int16_t x, int16_t count, uint32_t* new_row,
                                 const uint32_t* old_row, uint8_t low);
// The variant that keeps old's low byte: by the canvas mask under a floater,
// else by old's low byte.
bool layer_blend_row_with_canvas_keep_mask(FloaterRecord* layer, int16_t y, int16_t x, int16_t count,
                                           uint32_t* new_row, const uint32_t* old_row);
