// text/glyphs/glyph_methods.h: compositing glyph coverage by layer method.
//
// A text layer carries a layer compositing method (0 to 25); the row compositors that lay
// glyph coverage into pixels number their methods differently, and
// row_method_for_layer_method translates. The layer-method row compositors below work in
// the layer numbering directly, with float, 8-bit or the source's own transparency as
// coverage; the fill-source compositors mix a FillSource's colours into a row.
//
// Weights are 16-bit fractions (0x10000 = full). A pixel's top byte is its transparency
// (0 opaque) and stays the destination's except where a method copies the source whole.
#pragma once
#include <cstdint>

class FillCursor;

int16_t row_method_for_layer_method(int16_t layer_method);

// a toward b by w: w >= 0x10000 gives b whole, w <= 0 gives a; otherwise each channel
// a + (((b - a) x (w >> 1) + 0x4000) >> 15) with a's top byte.
uint32_t lerp_pixel16(uint32_t a, uint32_t b, int32_t w);
// lerp_pixel16 with w = trunc(t x 65536 + 0.5).
uint32_t lerp_pixel16_float(uint32_t a, uint32_t b, float t);
// t <= 0 gives a, t >= 1 gives b; otherwise each channel trunc(a + (b - a) t + 0.5) with
// a's top byte.
uint32_t lerp_pixel_float(uint32_t a, uint32_t b, float t);

// Destination d[i] mixed with source s[i] by the layer method, weighted by the opacity and
// the coverage of each pixel. Nothing for count <= 0 or opacity 0.
void composite_row_layer_method_float(int16_t method, float opacity, uint32_t* d, const uint32_t* s,
                                      const float* coverage, int16_t count);
void composite_row_layer_method_cov8(int16_t method, int32_t opacity, uint32_t* d, const uint32_t* s,
                                     const uint8_t* coverage, int16_t count);
// The coverage is 255 minus the source pixel's top byte.
void composite_row_layer_method_own_alpha(int16_t method, int32_t opacity, uint32_t* d, const uint32_t* s,
                                          int16_t count);

// The fill's colour at offset i of the cursor mixed into d[i]. The 8-bit coverage is
// inverse (255 means none); 16.16 coverage values <= 0 mean none. A full weight lays the
// fill colour in opaque (top byte 0).
void composite_fill_row_cov8_float(float opacity, uint32_t* d, const uint8_t* inverse_coverage,
                                   const FillCursor& fill, int16_t count);
void composite_fill_row_cov32_float(float opacity, uint32_t* d, const int32_t* coverage,
                                    const FillCursor& fill, int16_t count);
void composite_fill_row_cov8(int32_t opacity, uint32_t* d, const uint8_t* inverse_coverage,
                             const FillCursor& fill, int16_t count);
