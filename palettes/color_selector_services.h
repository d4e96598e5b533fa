// palettes/color_selector_services.h: what the colour selectors ask of the
// shape and text subsystems, until those exist.
//
// No text layer exists, and the text tool's settings target the text, never its
// shadow. The owners replace these with the real routines and delete them
// here. User-interface thread only.
#pragma once
#include <cstdint>

// The current text layer's two colours (text, shadow); false without one
// (always: there are no text layers yet).
bool current_text_layer_colors(uint32_t* first, uint32_t* second);
// Whether the text tool's settings are for the shadow (never yet).
bool text_settings_for_shadow();
