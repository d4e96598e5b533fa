// color/color_services.h: what the current colours ask of subsystems that
// are not built yet, by their final names.
//
// Each stands in until its owner exists and does nothing observable or
// answers "not available": the separation tables cannot be loaded (so
// printable colours only cannot be switched on), no text layer or shape tool
// takes a colour, no colour-variability procedure is installed.
// User-interface thread only.
#pragma once
#include <cstdint>

// The separation tables of the printable-colours model, loaded from the file
// named by `name` (a counted string); not available yet: false.
bool load_separation_tables(const uint8_t* name);
void release_separation_tables();
// The printable equivalent of a colour (needs the tables: never reached yet).
uint32_t make_color_printable(uint32_t rgb);

// The current text layer takes the current colour (no text layers yet).
void set_text_layer_color(uint32_t rgb, int16_t mode);
// The shape tools take the primary colour as stroke colour and the secondary
// as fill colour (no shape tools yet).
void set_shape_stroke_color(uint32_t rgb);
void set_shape_fill_color(uint32_t rgb);

// The current variant's colour-variability procedure (no brush variants yet:
// none is installed).
bool color_variability_active();
uint32_t apply_color_variability(uint32_t rgb);

// The gradation colour editor gives its selected colour point the active
// slot's colour and redraws (the editor is not built: it is never open).
void redraw_edited_gradation();
