// brush/brushstate_services.h: what the brush state asks of units not built
// yet, by their final names.
//
// - Method categories: the category stays where it was set; nothing derives
//   it from the variant's method yet, and the method popups do not exist.
// - Palette picture objects: none is bound, so no state's picture changes.
// - Plug-in brushes: none is installed, so none is ever bound.
// - Min spread: no slider sets it yet; it keeps its start value 0.
// User-interface thread only.
#pragma once
#include <cstdint>

// ---- Method categories

// The current method category (0 to 8); nothing derives it yet.
extern int16_t brush_method_category;
int16_t current_brush_method();
// Sets the category and submethod from the variant's method and updates the
// method popups: nothing to update yet.
void sync_method_from_variant();
// Rebinds the method popups to the variant: there are none yet.
void update_method_popups();

// ---- Plug-in brushes

// True when a plug-in brush with this counted name is installed: never yet.
bool has_plugin_brush(const uint8_t* identifier);
// Binds the plug-in brush the current variant names: there is none, so
// nothing is bound.
void bind_current_plugin_brush();
// The name (a counted string) of the plug-in brush bind_current_plugin_brush
// made current, or null when none is: always null yet.
const uint8_t* current_plugin_brush_name();

// ---- Palette controls

// Gives the picture objects bound to a state the picture named by the
// counted string: none is bound yet.
void set_state_objects_pict(int16_t state, const uint8_t* picture_name);

// ---- Brush parameters

// The min spread slider value (16.16); no slider sets it yet.
extern int32_t min_spread_value;
