// fileio/separations_internal.h: the model's state shared by its loading and
// its conversions. User-interface thread only.
#pragma once
#include <cstdint>

struct SeparationTables;

// The one-entry caches of the conversions: the last pixel converted and its
// CMYK word, and the last plate, pixel and ink byte. Empty after every load.
struct SeparationCaches {
    bool cmyk_valid = false;
    uint32_t cmyk_rgb = 0, cmyk_word = 0;
    bool plate_valid = false;
    int16_t plate = -1;
    uint32_t plate_rgb = 0;
    uint8_t plate_ink = 0;
};

SeparationCaches& separation_caches();
// Frees the row the plug-in's plate conversion fills.
void free_plugin_plate_row();
// One pixel's CMYK word, and one CMYK word's pixel, through `t`.
uint32_t separation_cmyk_of(const SeparationTables& t, uint32_t pixel);
uint32_t separation_rgb_of(const SeparationTables& t, uint32_t word);
