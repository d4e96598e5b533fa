// palettes/color_selector_services.h: what the colour selectors ask of the
// shape and text subsystems, until those exist.
//
// No shape module keeps colours yet: the four shape colours are kept here so
// that a swatch shows the colour last chosen for it (no shape takes it). No
// text layer exists, and the text tool's settings target the text, never its
// shadow. The owners replace these with the real routines and delete them
// here. User-interface thread only.
#pragma once
#include <cstdint>

// The stroke and fill colours given to the selected shapes, and those of
// new shapes.
enum class ShapeColor : uint8_t { kSelectedStroke, kSelectedFill, kDefaultStroke, kDefaultFill };
// 0x00RRGGBB.
uint32_t shape_color(ShapeColor which);
void set_shape_color(ShapeColor which, uint32_t color);

// The current text layer's two colours (text, shadow); false without one
// (always: there are no text layers yet).
bool current_text_layer_colors(uint32_t* first, uint32_t* second);
// Whether the text tool's settings are for the shadow (never yet).
bool text_settings_for_shadow();
