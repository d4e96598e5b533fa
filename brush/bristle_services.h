// brush/bristle_services.h: what the bristle engine asks of the liquid-ink
// layer, which is not built yet, by its final names.
//
// Until it exists no layer is a liquid-ink layer, so the liquid-ink bristle
// kinds paint nothing, and their deposit lays no ink. User-interface thread
// only.
#pragma once
#include <cstdint>

#include "brush/engine_table.h"

struct BristleInkRecord;
struct BristleState;
struct FloaterRecord;
struct LiquidInkLayer;

// The liquid-ink layer record of `layer` when it is one (layer kind 5), else
// null. Liquid-ink layers cannot be created yet: always null.
LiquidInkLayer* as_liquid_ink_layer(FloaterRecord* layer);
// Lays the ink dabs of one bristle along its move to the point of `cursor`,
// keeping `ink` (the bristle's ink record) up to date and adding the area
// painted to `touched`. No liquid-ink layer exists yet: nothing is laid.
void liquid_ink_deposit_bristles(LiquidInkLayer* layer, BristleInkRecord* ink, const StrokeCursor* cursor,
                                 BristleState* bristle, uint32_t base_color, IntRect* touched);
