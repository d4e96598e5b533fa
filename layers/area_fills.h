// layers/area_fills.h: the fill source laid over whole areas rather than
// flood-filled pixels: a rectangle of a layer or the canvas, a mask, the
// canvas selection, and an area around a rectangular hole.
//
// Areas are in the target's coordinates (the document or an image floater);
// every routine clips its area to the target and, for a layer, to the
// document before it touches a row, and an empty area succeeds at once.
// Opacity (0..1, anything else is refused) becomes the 16-bit weight
// H = floor(65536 x opacity + 0.5), 0xFFFF counting as full. Unless
// previewing each opens its undo step with the given label (the caller
// closes it); a preview draws through the effect preview instead. False,
// before a pixel changes, when a row buffer or the source cannot be had.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/palette_callbacks.h"

struct FloaterRecord;

bool fill_rect_with_source(FloaterRecord* target, OktRect area, double opacity, uint8_t preview,
                           int16_t label);
// The current mask channel (or the target's top bytes) from the source's
// grey; `blend` mixes each new row with the old through the selection.
bool fill_mask_with_source(FloaterRecord* target, OktRect area, double opacity, uint8_t preview,
                           int16_t label, uint8_t blend);
// Sense 0 fills where the canvas mask byte is low, 1 where it is high.
bool fill_through_selection(FloaterRecord* target, OktRect area, int16_t sense, double opacity,
                            uint8_t preview, int16_t label);
// fill_state.fill_bounds of fill_state.fill_target except `hole` (label 117).
bool fill_outside_rect(OktRect hole);

// The layer paint rule: new colour s over old pixel o at 8-bit weight j
// (0 leaves o, 255 writes s opaque).
uint32_t layer_paint_pixel(uint32_t o, uint32_t s, int32_t j);

// The fill preview swatch: the draw procedure of the rectangle-program
// object bound to state 171 "Fill With"; draws on pass 2 only.
void draw_fill_preview(PixelMapHandle picture, const OktRect& rect, int16_t pass);

// Binds the command-table routine "set_fill_source": command 397 "Set Fill
// With" passes the palette control's choice, command 680 (Reset Paint
// Bucket) passes 0; a choice outside 0..3 is ignored.
void bind_area_fill_commands();
