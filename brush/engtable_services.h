// brush/engtable_services.h: what the engine table and the engine helpers
// ask of subsystems not built yet, by their final names.
//
// - The colour mixer pad offers no pick (there is no pad).
// User-interface thread only.
#pragma once
#include "brush/brush_params.h" // the group refreshes of the parameter sliders
#include "toolkit/fixed_point.h"

#include <cstdint>

// ---- Colour mixer pad

// True when the mixer pad offers a picked colour: never, there is no pad.
bool mixer_pick_valid();
// The pad's colour at an offset from the pen, clamped to the pad: 0 without a pad.
uint32_t mixer_color_at(int32_t x, int32_t y);
