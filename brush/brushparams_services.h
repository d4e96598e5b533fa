// brush/brushparams_services.h: what the brush parameters ask of units not
// built yet, by their final names. Every function here stands in:
//
// - The change operations of the dab type, stroke type, brush source and
//   tip, the expression sources, ranks and inversions, the colour
//   variability, and the impasto, liquid-ink, resaturation-taper and
//   clone-colour options only store the value in the current variant,
//   broadcast it to their state and record it. None of them enables or
//   disables other controls, relabels sliders, reselects the engine or
//   rebuilds the dab.
// - The dab build state: refresh_dab_preview and invalidate_brush_outline
//   only redraw the dab preview control (there is no outline image yet);
//   the wind direction text is not shown. (brush_build_if_stale is the
//   shell's, shell/input_services.h.)
// User-interface thread only.
#pragma once
#include <cstdint>

// ---- Dab build state

// Invalidates the brush outline image and redraws the dab preview (state 22).
void refresh_dab_preview(int16_t flag);
// Clears the brush outline image's validity flag.
void invalidate_brush_outline();

// ---- Dab type, stroke type, brush source, brush tip

void change_dab_type(int32_t dab_type);
void change_stroke_type(int16_t stroke_type);
void set_multiple_bristles(int16_t flag);
void set_new_brush_model(int16_t flag);
void change_brush_source(int16_t source);
void set_brush_tip(int16_t index);
void set_brush_tip_code(int16_t code);

// ---- Expression sources, ranks and inversions (index: the pop-up item, source code - 1)

void change_expression_palette_radius(int16_t index);
void change_expression_palette_angle(int16_t index);
void change_expression_palette_feature_size(int16_t index);
void change_expression_palette_flow(int16_t index);
void change_expression_palette_jitter(int16_t index);
void change_expression_palette_concentration(int16_t index);
void change_expression_palette_penetration(int16_t index);
void change_expression_palette_color(int16_t index);
void change_expression_palette_bleed(int16_t index);
void change_expression_palette_resaturation(int16_t index);
void change_expression_palette_depth(int16_t index);
void change_expression_palette_volume(int16_t index);
void change_rank_1(int16_t index);
void change_rank_2(int16_t index);
void change_rank_3(int16_t index);
void change_expression_size_invert(int16_t ignored, int16_t flag);
void change_expression_angle_invert(int16_t ignored, int16_t flag);
void change_expression_feature_size_invert(int16_t ignored, int16_t flag);
void change_expression_flow_invert(int16_t ignored, int16_t flag);
void change_expression_jitter_invert(int16_t ignored, int16_t flag);
void change_expression_opacity_invert(int16_t ignored, int16_t flag);
void change_expression_grain_invert(int16_t ignored, int16_t flag);
void change_expression_color_invert(int16_t ignored, int16_t flag);
void change_expression_bleed_invert(int16_t ignored, int16_t flag);
void change_expression_resaturation_invert(int16_t ignored, int16_t flag);
void change_expression_depth_invert(int16_t ignored, int16_t flag);
void change_expression_rank_1_invert(int16_t ignored, int16_t flag);
void change_expression_rank_2_invert(int16_t ignored, int16_t flag);
void change_expression_rank_3_invert(int16_t ignored, int16_t flag);
void change_expression_volume_invert(int16_t ignored, int16_t flag);

// ---- Colour variability

void change_color_variability_type(int16_t type);
void set_hue_variability(int32_t value);
void set_saturation_variability(int32_t value);
void set_value_variability(int32_t value);
void record_hue_variability();
void record_saturation_variability();
void record_value_variability();

// ---- Impasto, liquid ink, resaturation taper, clone colour, wind

void change_impasto_draw_to(int16_t choice);
void change_impasto_depth_method(int16_t index);
void change_impasto_invert(int16_t ignored, int16_t flag);
void change_impasto_negative_depth(int16_t ignored, int16_t flag);
void set_impasto_invert(int16_t flag);
void set_impasto_negative_depth(int16_t flag);
void change_liquid_ink_type(int16_t index);
void set_resat_taper(int32_t value);
void record_resat_taper();
void resat_taper_slider_action();
void toggle_use_clone_color();
void set_use_clone_color(int16_t flag);
void update_wind_direction_text(int16_t mode);
// Records the wind direction token 320 into every recording session.
void record_wind_direction();
