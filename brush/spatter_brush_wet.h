// brush/spatter_brush_wet.h: the water-colour airbrush's drop, laid into a
// water-colour layer's wet pigment and water planes.
#pragma once
#include <cstdint>

#include "toolkit/int_rect.h"

struct FloaterRecord;

// Lays a soft round drop (diameter `size`, centred at (x, y) in layer pixels,
// weight profile `kind`) into the wet pigment (the pigment add of `color`)
// and the water (the variant's wetness) of the water-colour layer `layer`,
// at every wrap-around replica; the stroke document's canvas mask scales the
// coverage unless the mask mode is 1. Each tile is saved for undo before its
// first write. Returns the union of the rectangles painted (empty when the
// drop misses the layer, `layer` is not a water-colour layer or the size is
// not a positive number).
IntRect watercolor_paint_drop(FloaterRecord* layer, float x, float y, uint32_t color, float size,
                              float opacity, int32_t kind);
