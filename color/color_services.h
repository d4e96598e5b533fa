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
// Whether the tables are loaded (never yet).
bool separation_tables_ready();
// True when the tables are ready, loading them unless they were; *loaded
// tells whether this call loaded them (for release_separation_tables_if).
bool ensure_separation_tables(const uint8_t* name, bool* loaded);
void release_separation_tables_if(bool loaded);
// The colour plug-in item the conversions call; null: they use the tables.
extern void* g_separation_plugin;
// Rows between RGB pixels (0x00RRGGBB) and CMYK words (C << 24 | M << 16 |
// Y << 8 | K) through the tables; without them nothing is converted and
// false is returned, so that callers use their own simple rules.
bool rgb_to_cmyk_pixels(const uint32_t* rgb, uint32_t* cmyk, int32_t count);
bool cmyk_to_rgb_pixels(const uint32_t* cmyk, uint32_t* rgb, int32_t count);
// One separation plate's ink values (0 cyan ... 3 black) of a row; false
// without the tables.
bool internal_to_separations(const uint32_t* pixels, uint8_t* out, int32_t count, int16_t plate);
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
