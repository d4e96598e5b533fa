// brush/spatter_services.h: what the spray engines ask of subsystems that are
// not built yet, by their final names.
//
// Each stands in until its owner exists, does nothing observable and says so
// by its result:
// - water-colour layer planes (the water-colour airbrush lays soft drops into
//   a water-colour layer's wet pigment and water): not available, nothing is
//   laid there (on any other target the drop paints the colour plane).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/int_rect.h"

struct FloaterRecord;

// Lays a soft round drop (diameter `size`, centred at (x, y), weight profile
// `kind`) into the wet pigment and water planes of the water-colour layer
// `layer` and returns the area it touched. Not available: nothing is laid
// and the area is empty.
IntRect watercolor_paint_drop(FloaterRecord* layer, float x, float y, uint32_t color, float size,
                              float opacity, int32_t kind);
