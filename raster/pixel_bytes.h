// raster/pixel_bytes.h: rows of 32-bit pixel words to and from the packed
// three-byte colour rows of the picture files.
//
// A pixel word holds red in bits 16-23, green in 8-15 and blue in 0-7; its
// top byte is left behind by the packers and given by the unpackers. "RGB"
// rows store red, green, blue a pixel; "BGR" rows blue, green, red. The
// rows a call takes and gives must not overlap. Any thread.
#pragma once
#include <cstdint>

void pixels_to_rgb_bytes(const uint32_t* __restrict pixels, uint8_t* __restrict out, int32_t count);
void pixels_to_bgr_bytes(const uint32_t* __restrict pixels, uint8_t* __restrict out, int32_t count);

// Each pixel gets `top` in its top byte (bits 24-31 of `top`; the others
// must be 0).
void rgb_bytes_to_pixels(const uint8_t* __restrict in, uint32_t* __restrict pixels, int32_t count,
                         uint32_t top);
void bgr_bytes_to_pixels(const uint8_t* __restrict in, uint32_t* __restrict pixels, int32_t count,
                         uint32_t top);
