// brush/engtable_services.h: what the engine table and the engine helpers
// ask of subsystems not built yet, by their final names.
//
// - The brush parameters' group refreshes copy variant fields into the
//   sliders' 16.16 values. There are no slider values yet, so each does
//   nothing; the engines read the variant and brush_fixed_parameters.
// - The colour mixer pad offers no pick (there is no pad).
// - Cloning has no clone transform: a destination point maps to itself.
// User-interface thread only.
#pragma once
#include "toolkit/fixed_point.h"

#include <cstdint>

// ---- Parameter slider refreshes

// `resat`, `bleed` and the resaturation taper.
void refresh_well_values();
// `spread`, `flow`, `min-flow`.
void refresh_spread_flow_values();
// The four mouse expression values (the caller checks SaveRestoreMouseParams).
void refresh_mouse_values();
// Smoothness, volume and the bristle volume and size values.
void refresh_volume_bristle_values();
// `depth`, `smoothing`, `plow`.
void refresh_impasto_values();
// Wetness, pick-up, drying and diffusion values.
void refresh_watercolor_values();
// `wet-fringe` and `post-diffuse`.
void refresh_wet_fringe_values();

// ---- Colour mixer pad

// True when the mixer pad offers a picked colour: never, there is no pad.
bool mixer_pick_valid();
// The pad's colour at an offset from the pen, clamped to the pad: 0 without a pad.
uint32_t mixer_color_at(int32_t x, int32_t y);

// ---- Cloning

// Maps a 16.16 destination point to the clone source through the current
// clone transform. No transform can be set yet: `out` is `in`.
void sample_clone_source(const FixedPoint& in, FixedPoint* out);
