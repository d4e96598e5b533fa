// raster/row_composite.h: the rendering engine's row compositors and the
// pixel mixes the whole engine shares.
//
// A source (a row of pixels, or one colour) is combined with a 32-bit
// destination row by one of the engine's compositing methods (0..17, their
// own numbering, distinct from the layer methods of the tiled row blenders)
// and mixed into it by a per-pixel weight made of a 16.16 opacity and a
// coverage (coverage_weight.h). Pixels are packed words: red 16-23, green
// 8-15, blue 0-7, top byte transparency on layers (0 opaque) or the canvas
// mask.
//
// Every row function returns at once for opacity 0, a count <= 0 or a method
// outside 0..17. Opacity runs 0..0x10000 (1.0); method 0 at exactly 1.0 takes
// the full-opacity rules described at each function. The dissolve method
// advances the engine's random state (engine_random.h) once per pixel.
// Destination and source rows must not overlap unless they are the same row.
// User-interface thread only.
#pragma once
#include <cstdint>

namespace engine_composite {

// The engine's compositing methods (`CompositeMethod` of the rendering engine).
enum CompositeMethod : int16_t {
    kNormal = 0,
    kHlsColor = 1,    // source hue and saturation, destination lightness (floating HLS)
    kInvert = 2,      // toward the complement of the destination word
    kLumaLighten = 3, // toward the source only where it is brighter by luma
    kHlsVariant = 4,  // source lightness as the hue of the destination (floating HLS)
    kDissolve = 5,    // whole source word where a random draw is within the weight
    kMultiply = 6,
    kScreen = 7,
    kOverlay = 8,
    kSoftLight = 9,
    kHardLight = 10,
    kDarken = 11,
    kLighten = 12,
    kDifference = 13, // |d - weighted s|, no mix
    kHsvHue = 14,
    kHsvSaturation = 15,
    kHsvColor = 16,
    kHsvValue = 17,
};
constexpr int16_t kMethodCount = 18;
constexpr int32_t kFullOpacity = 0x10000;

} // namespace engine_composite

// ---- Mixes

// a moved toward b by w (16.16): w >= 0x10000 gives b, the whole word; w <= 0
// gives a; otherwise each channel a + (((b - a) x (w >> 1) + 0x4000) >> 15)
// with a's top byte.
uint32_t mix_pixel_weight(uint32_t a, uint32_t b, int32_t w);
// The same by a float 0..1 (rounded to 16.16); NaN gives a.
uint32_t mix_pixel_float(uint32_t a, uint32_t b, float f);
// a moved toward b by u / 65536 with the same rounding (u taken as a 16-bit
// weight, so never quite 1.0); top byte 0.
uint32_t mix_colors_weight(uint32_t a, uint32_t b, uint16_t u);

// ---- Floating HLS (the form of the HLS methods)

// Packed HLS: hue bits 24-31 (blue 0, red 85, green 171), saturation 16-23,
// lightness 8-15, the pixel's top byte in 0-7. Not exact: pure red comes back
// as 0xFF0103 (top byte aside).
uint32_t rgb_pixel_to_hls(uint32_t pixel);
uint32_t hls_pixel_to_rgb(uint32_t hls);

// ---- Row compositors (count pixels of dst, left to right)

// Coverage per pixel as 16.16 values. Method 0 at full opacity: coverage
// >= 0x10000 copies the whole source word, coverage <= 0 leaves the pixel.
void composite_row_cov32(int16_t method, int32_t opacity, uint32_t* dst, const uint32_t* src,
                         const int32_t* coverage, int16_t count);
// Coverage per pixel as bytes (255 full). Method 0 at full opacity: 255
// copies the whole source word, 0 leaves the pixel.
void composite_row_cov8(int16_t method, int32_t opacity, uint32_t* dst, const uint32_t* src,
                        const uint8_t* coverage, int16_t count);
// The coverage of each source pixel is 255 minus its own top byte.
void composite_row_trans(int16_t method, int32_t opacity, uint32_t* dst, const uint32_t* src, int16_t count);
// One colour whose coverage is 255 minus the top byte of mask_row's pixels.
void composite_color_row_maskrow(int16_t method, int32_t opacity, uint32_t* dst, const uint32_t* mask_row,
                                 int16_t count, uint32_t color);
// One colour through 16.16 coverage. Method 0 at full opacity moves each
// channel by a truncated step (a black colour word by a step of its own).
void composite_color_row_cov32(int16_t method, int32_t opacity, uint32_t* dst, uint32_t color,
                               const int32_t* coverage, int16_t count);
// One colour through byte coverage. Method 0 at full opacity: coverage 255
// stores the colour's channels and keeps the destination's top byte.
void composite_color_row_cov8(int16_t method, int32_t opacity, uint32_t* dst, uint32_t color,
                              const uint8_t* coverage, int16_t count);
// One colour whose coverage is 255 minus each byte of a transparency row.
void composite_color_row_trans8(int16_t method, int32_t opacity, uint32_t* dst, uint32_t color,
                                const uint8_t* transparency, int16_t count);
// One colour at the opacity alone; method 0 at full opacity fills the row.
void composite_color_row(int16_t method, int32_t opacity, uint32_t* dst, uint32_t color, int16_t count);
// Method 0 of composite_color_row_cov32, leaving the pixels whose pattern byte
// pattern[(pattern_start + i) mod pattern_length] is 0. A pattern length <= 0
// draws nothing; a negative start counts back from the pattern's end.
void composite_color_row_dashed(int32_t opacity, uint32_t* dst, uint32_t color, const int32_t* coverage,
                                int16_t count, const uint8_t* pattern, int16_t pattern_length,
                                int16_t pattern_start);

// ---- Behind compositors: new paint under the existing paint of a row whose
// top byte is transparency. It fills only the transparent part of a pixel,
// and the pixel's top byte becomes the transparency of the united paint.

void mask_row_composite_cov8(int32_t opacity, uint32_t* dst, const uint32_t* src, const uint8_t* coverage,
                             int16_t count);
// The new paint's coverage is 255 minus the source's top byte.
void mask_row_composite(int32_t opacity, uint32_t* dst, const uint32_t* src, int16_t count);
void mask_row_composite_color_cov8(int32_t opacity, uint32_t* dst, uint32_t color, const uint8_t* coverage,
                                   int16_t count);
void mask_row_composite_color(int32_t opacity, uint32_t* dst, uint32_t color, int16_t count);
