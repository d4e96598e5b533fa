// raster/row_composite16.h: the engine's compositing rows for 5-5-5 pixels
// (bit 15 a flag that marks covered pixels, red 10-14, green 5-9, blue 0-4).
//
// The shape renderer lays coverage spans into 16-bit targets through
// composite_row16; the other rows serve the 16-bit view operations. Only the
// methods 0 (normal) and 6 (multiply, each channel s x d >> 5) act on 5-5-5
// rows; every other method leaves the row as it is. Opacity is 16.16
// (0x10000 full); opacity 0 or a count <= 0 does nothing. Weights come from
// coverage_weight.h. Method 0 at full opacity stores fully covered pixels and
// mixes partly covered ones by their coverage alone. Safe on any thread.
#pragma once
#include <cstdint>

// a moved toward b by w (16.16): w >= 0x10000 gives b, w <= 0 gives a;
// otherwise each channel rounds to nearest and the flag bit is a's.
uint16_t mix_pixel16(uint16_t a, uint16_t b, int32_t w);
// a moved toward b by u / 65536 per channel, rounded; the flag bit is 0.
uint16_t mix_colors555_weight(uint16_t a, uint16_t b, uint16_t u);

// A source row through 16.16 coverage: below full opacity every pixel mixes.
void composite_row16_cov32(int16_t method, int32_t opacity, uint16_t* destination, const uint16_t* source,
                           const int32_t* coverage, int16_t count);
// A source row through byte coverage (255 full).
void composite_row16_cov8(int16_t method, int32_t opacity, uint16_t* destination, const uint16_t* source,
                          const uint8_t* coverage, int16_t count);
// A source row whose flag bits are its coverage: flagged pixels weigh the
// opacity, the others are left.
void composite_row16_flag(int16_t method, int32_t opacity, uint16_t* destination, const uint16_t* source,
                          int16_t count);
// A colour where the mask row's pixels carry the flag bit.
void composite_color_row16_flagrow(int16_t method, int32_t opacity, uint16_t* destination,
                                   const uint16_t* mask, int16_t count, uint16_t color);
// A colour through 16.16 coverage. Method 0 at full opacity moves partly
// covered channels by the coverage without rounding and keeps the flag bit;
// toward the colour 0 it rounds the other way, so black covers evenly.
void composite_row16(int16_t method, int32_t opacity, uint16_t* destination, uint16_t color,
                     const int32_t* coverage, int16_t count);
// A colour through byte coverage; full coverage at full opacity keeps the
// destination's flag bit.
void composite_color_row16_cov8(int16_t method, int32_t opacity, uint16_t* destination, uint16_t color,
                                const uint8_t* coverage, int16_t count);
// A colour through a row of transparency bytes (0 opaque, 255 nothing).
void composite_color_row16_trans8(int16_t method, int32_t opacity, uint16_t* destination, uint16_t color,
                                  const uint8_t* transparency, int16_t count);
// A colour over the whole row.
void composite_color_row16(int16_t method, int32_t opacity, uint16_t* destination, uint16_t color,
                           int16_t count);
