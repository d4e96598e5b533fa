// layers/selection_rows.h: rows written through the selection mask, and the
// mask moved as a whole.
//
// The row mixes move `out` toward `in` by a 16-bit weight w made from a byte
// as byte x 257 (0 keeps out, 255 gives in exactly), through the dithered
// mixes of raster/pixel_colour.h: one mix per element, in order, each taking
// the next entry of the dither noise. "Colour" mixes the three colour bytes
// and takes the top byte from in; "pixels" mixes all four bytes. Nothing
// happens for a count of 0 or less. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

// Mask byte := 0 (fully selected).
void clear_row_mask_bytes(uint32_t* row, int16_t count);
// Colour mix weighted by the weight element's top byte.
void mix_row_by_weight_row(uint32_t* out, const uint32_t* in, const uint32_t* weight, int16_t count);
// Colour mix weighted by in's own top byte.
void mix_row_by_source_top(uint32_t* out, const uint32_t* in, int16_t count);
// Four-byte mix weighted by the weight element's top byte.
void mix_pixels_by_weight_row(uint32_t* out, const uint32_t* in, const uint32_t* weight, int16_t count);
// Four-byte mix weighted by the top byte of weight element 2i (the weight
// row steps 8 bytes per element); the low byte is then in's.
void mix_pixels_by_weight_row_keep_low(uint32_t* out, const uint32_t* in, const uint32_t* weight,
                                       int16_t count);
// Four-byte mix weighted by in's low byte; the low byte is then in's.
void mix_pixels_by_source_low(uint32_t* out, const uint32_t* in, int16_t count);

// Moves the mask bytes of the document's canvas by (dx, dy) pixels; the colour
// bytes stay. Pixels whose source lies outside the canvas become unselected
// (255). False, with nothing changed, when the row buffers cannot be had;
// false also when a tile of a row could not be read or written (the rows
// before it are moved).
bool offset_selection_mask(DocumentRecord* document, int16_t dx, int16_t dy);

// After a filter wrote its result into `rect` (layer coordinates, clipped to
// the layer and to the saved plane) of the layer's colour plane: mixes each
// row with the same row as the newest undo step of the layer's document saved
// it, through the selection (layer_blend_row_with_canvas), and writes it back.
// False, with nothing changed, when there is no saved plane or the two row
// buffers cannot be had; false also when a row could not be read or written.
bool blend_filter_result_by_selection(FloaterRecord* layer, OktRect rect);
