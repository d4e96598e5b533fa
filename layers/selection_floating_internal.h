// layers/selection_floating_internal.h: what the floating and clearing files
// share: the canvas mask under a layer's row, the move of a depth value by a
// mask byte, and the clipping of a rectangle to a layer. Private to
// layers/selection_floating*.cpp.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

namespace selection_floating {

// String list 1: the clearing routines' progress title.
constexpr int16_t kClearProgressTitle = 47;

// What a Float lifts from: the document's current floater when it is an
// image floater, else the canvas.
FloaterRecord* float_source(DocumentRecord* document);

// `rect` clipped to (0, 0, height, width) of the layer; false when nothing is left.
bool clip_to_layer(const FloaterRecord* layer, OktRect* rect);

// Reads `count` canvas elements of the document from (y, x), document
// coordinates. Positions outside the canvas read 0xFF000000: unselected, as a
// floater reaching past the canvas has nothing selected there. False when a
// tile could not be had.
bool read_canvas_under(DocumentRecord* document, int16_t y, int16_t x, int16_t count, uint32_t* out);

// A depth value's low 16 bits moved from `from` toward `to` by the mask byte
// m (0 keeps `from`, 255 gives `to` to within one step); the high 16 bits
// are those of `keep_high`.
inline uint32_t move_depth(uint32_t keep_high, uint32_t from, uint32_t to, uint32_t m)
{
    const int32_t low = int32_t(from & 0xFFFFu);
    const int32_t step = ((int32_t(to & 0xFFFFu) - low) * int32_t((m * 257u) >> 2)) >> 14;
    return (keep_high & 0xFFFF0000u) | (uint32_t(low + step) & 0xFFFFu);
}

} // namespace selection_floating
