// raster/pixel_colour.h: the per-pixel colour arithmetic that compositing,
// painting, the colour tools and the effects share.
//
// Pixels are packed words: red in bits 16-23, green 8-15, blue 0-7 and a top
// byte (transparency on layers, 0 opaque; the selection mask on the canvas).
// Weights are unsigned 16-bit fractions of 1.0 (0xFFFF gives the far colour).
//
// The dithered mixes draw their rounding threshold from the process-wide
// noise rings of dither_tables.h (built at start by dither_tables_init) and
// advance them, so their results depend on every dithered mix made before.
// g_mmx_available (vector_switch.h) chooses the scalar formula (a threshold
// between 1/6 and 5/6 of a level) or the vector one (64ths of a level, the
// difference times w floored first); the two may differ by one level. The
// table mixes go through the blend tables of blend_tables.h (loaded at start)
// and never read outside them. User-interface thread only.
#pragma once
#include <cstdint>

// ---- Mixes of two packed colours

// a moved toward b by w / 65536 with dithered rounding: red, green and blue;
// the top byte of the result is 0. w = 0 gives a, 0xFFFF gives b exactly.
uint32_t mix_colors_dithered(uint32_t a, uint32_t b, uint32_t w);
// The same over all four bytes.
uint32_t mix_pixels_dithered(uint32_t a, uint32_t b, uint32_t w);
// The scalar dithered mix whatever the switch, by a float weight 0..1
// (1.0 and above give b exactly; 0, below and NaN give a); top byte 0.
uint32_t mix_colors_dithered_float(uint32_t a, uint32_t b, float weight);
// a pushed away from b by w / 65536, each channel clamped to 0..255; top byte 0.
uint32_t mix_colors_away(uint32_t a, uint32_t b, uint32_t w);
// back[F[a] + F[b] x w / 65536] per channel through the blend tables; top byte 0.
uint32_t mix_colors_linear(uint32_t a, uint32_t b, uint32_t w);
// The same with the weight times 8: back[F[a] + F[b] x w / 8192].
uint32_t mix_colors_linear_x8(uint32_t a, uint32_t b, uint32_t w);
// The curved table mix of the compositing method 25: a toward b along the
// square of w, plus b's forward value weighted by w x (1 - w); top byte 0.
uint32_t mix_colors_linear_curve(uint32_t a, uint32_t b, uint32_t w);

// ---- Hue, lightness and saturation

// Packed HLS: hue bits 24-31 (blue 0, red 85, green 170), saturation 16-23,
// lightness 8-15, the pixel's top byte moved to bits 0-7.
uint32_t rgb_to_hls(uint32_t pixel);
// The inverse: the word's bits 0-7 go back to the top byte.
uint32_t hls_to_rgb(uint32_t hls);

// 12-bit precision: each field 0..4095 (hls12_to_rgb clamps others into that
// range); hue 0 blue, 1365 red, 2731 green.
struct HLS12 {
    int16_t hue = 0, saturation = 0, lightness = 0;
};
void rgb_to_hls12(uint32_t pixel, HLS12* out);
// Packed colour with a zero top byte.
uint32_t hls12_to_rgb(const HLS12& hls);
// rgb_to_hls12 of `count` pixels into `out`, the same values; the
// divisions go through reciprocal tables, so a row is quicker than a loop
// of single conversions.
void rgb_to_hls12_row(const uint32_t* pixels, int32_t count, HLS12* out);
// hls12_to_rgb of `count` colours into `out`, the same values, without a
// branch per colour.
void hls12_to_rgb_row(const HLS12* hls, int32_t count, uint32_t* out);

// ---- Hue, saturation and value (the compositing methods' own form)

// Packed HSV: hue bits 24-31 (blue 0, red 85, green 171), saturation 16-23,
// value (the largest channel) 8-15, the pixel's top byte in bits 0-7.
uint32_t rgb_to_hsv_packed(uint32_t pixel);
// The inverse for any word: bits 0-7 become the top byte.
uint32_t hsv_packed_to_rgb(uint32_t hsv);
