// brush/controls_services.h: what the brush control operations (dab type,
// expression sources, colour variability and media options) need of units
// that are not here yet. Each stands in behind the name the finished unit
// will have and does nothing observable, or answers "none" / "not available";
// none of them pretends that work was done.
//
// When the finished units arrive, delete the matching stand-in here:
// - the brush state (current_method_uses_grain),
// - the build state (refresh_dab_preview and the build step),
// - the method categories (update_method_popups, current_brush_method),
// - the stroke driver's caution icon (update_brush_caution),
// - plug-in hosting (bind_current_plugin_brush, has_plugin_brush),
// - the palettes' picture objects (set_state_objects_pict).
// User-interface thread only.
#pragma once
#include <cstdint>

// True when the current variant's paint method lays paper grain into the dab.
// Stands in with the variant record's own rule, which is what the brush state
// applies.
bool current_method_uses_grain();

// Invalidates the brush outline image and redraws the "Brush Dab Preview"
// objects (draw_now false: only marks them). Stand-in: there is no outline
// image yet, so only the redraw happens.
void refresh_dab_preview(bool draw_now);

// The build step every dab-shaping change runs: builds the static dab when it
// is stale. 0 or less: built, or nothing was stale; above 0: the build failed
// (the number of the message shown). Stand-in: runs the shell's build step,
// which builds nothing yet, and answers 0 (nothing was built, nothing failed).
int brush_build_if_stale_result();
// Replaces the build step (null restores the stand-in). The controls' tests
// use it to make a build fail.
using BrushBuildStep = int (*)();
void set_brush_build_step(BrushBuildStep step);

// Rebinds the method pop-ups to the variant. Stand-in: nothing (no method
// categories yet).
void update_method_popups();
// The current method category. Stand-in: kNoMethodCategory, since no
// category is known yet.
constexpr int16_t kNoMethodCategory = 0;
int16_t current_brush_method();

// Re-evaluates the brush caution icon. Stand-in: nothing.
void update_brush_caution();

// Locks the plug-in brush the current variant names. Stand-in: nothing, no
// plug-in brush is installed.
void bind_current_plugin_brush();
// True when a plug-in brush of that identifier is installed. Stand-in: false.
bool has_plugin_brush(const uint8_t* identifier);

// Gives the picture objects bound to the state the picture named by the
// counted string. Stand-in: nothing (no picture objects are bound yet).
void set_state_objects_pict(int16_t state, const uint8_t* picture_name);
