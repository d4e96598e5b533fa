// toolkit/pixel_mix_rows.h: the byte-mixing row kernels under the pixel blits' weighted fills,
// copies and alpha blends.
//
// Every byte d becomes (d x (256 - w) + s x w) >> 8, i.e. d + floor((s - d) x w / 256), for a
// weight w in 0..256: 0 keeps d, 256 gives s. The vector kernels (SSSE3, part of the build's
// baseline) give exactly the scalar kernels' bytes; the scalar ones finish each row's tail and
// are the reference. Safe on any thread.
#pragma once
#include <cstdint>

// One byte moved toward another by w / 256: d + floor((s - d) x w / 256), w in 0..256.
inline uint8_t mix_byte(uint8_t d, uint8_t s, uint32_t w)
{
    return uint8_t((d * (256u - w) + s * w) >> 8);
}

// Byte i of the row takes the weight weights[i % 4] (one pixel's four byte places; all equal
// for 8-bit rows).
void mix_byte_rows(uint8_t* __restrict d, const uint8_t* __restrict s, int32_t bytes,
                   const uint16_t (&weights)[4]);
void mix_byte_rows_scalar(uint8_t* __restrict d, const uint8_t* __restrict s, int32_t bytes,
                          const uint16_t (&weights)[4]);

// Each 32-bit pixel's four bytes take the weight weights[top byte of the source pixel]
// (a table of 256 entries, each 0..256).
void mix_pixels_by_alpha(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count,
                         const uint16_t* weights);
void mix_pixels_by_alpha_scalar(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count,
                                const uint16_t* weights);
// The same with the top byte itself as the weight.
void mix_pixels_by_own_alpha(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count);
void mix_pixels_by_own_alpha_scalar(uint32_t* __restrict d, const uint32_t* __restrict s, int32_t count);
