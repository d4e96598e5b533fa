// brush/engtable_services.h: what the engine table asks of the brush
// parameters' slider values, standing in until the parameter bindings exist.
//
// Each group refresh copies variant fields into the sliders' 16.16 values.
// There are no slider values yet, so each does nothing; the engines read the
// variant and brush_fixed_parameters instead. User-interface thread only.
#pragma once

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
