// brush/spatter_services.h: what the spray engines ask of subsystems that are
// not built yet, by their final names.
//
// Each stands in until its owner exists, does nothing observable and says so
// by its result:
// - liquid-ink layers (the liquid-ink airbrush lays its drops there): there
//   are none, so the liquid-ink airbrush paints nothing.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/int_rect.h"

struct FloaterRecord;
struct LiquidInkLayer;

// The liquid-ink layer of a target of layer kind 5, or null when it has
// none: liquid-ink layers are not available, always null.
LiquidInkLayer* liquid_ink_layer_of(FloaterRecord* target);

// Lays one liquid-ink dab of diameter `size` at (x, y) (target pixels) with
// `color` and `opacity` and returns the area it touched. Not available:
// nothing is laid and the area is empty.
IntRect liquid_ink_deposit_dab(LiquidInkLayer* layer, float x, float y, float size, uint32_t color,
                               float opacity);
