// color/color_services.h: what the current colours ask of subsystems that
// are not built yet, by their final names.
//
// Each stands in until its owner exists and does nothing observable or
// answers "not available": no text layer takes a colour, no
// colour-variability procedure is installed.
// User-interface thread only.
#pragma once
#include <cstdint>

// The current text layer takes the current colour (no text layers yet).
void set_text_layer_color(uint32_t rgb, int16_t mode);

// The current variant's colour-variability procedure (no brush variants yet:
// none is installed).
bool color_variability_active();
uint32_t apply_color_variability(uint32_t rgb);
