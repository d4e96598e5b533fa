// shapes/vector/shape_attributes_internal.h: what the shape attributes
// dialog and the Shapes preferences page share.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// A colour swatch item: erased and framed, a second frame when it is the
// chosen one, and inside (inset by 2) the colour, or a black cross when the
// colour is mixed. Draws in the current port.
void draw_shape_swatch(OktRect box, uint32_t color, bool mixed, bool chosen);
