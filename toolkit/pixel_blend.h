// toolkit/pixel_blend.h: the per-pixel rules of the toolkit's pixel blits: combine procedures,
// weighted mixes of packed pixels and the alpha-weighted row blends.
//
// Packed 32-bit pixels: the top byte is the alpha (transparency) channel, red, green and blue
// below it. Safe on any thread: no state.
#pragma once
#include <cstdint>

#include "toolkit/pixel_mix_rows.h"

// Takes the incoming value a (a source pixel or a fill value) and the destination pixel b and
// returns what is then written or blended into the destination.
using PixelCombineProc = uint32_t (*)(uint32_t a, uint32_t b);

// The combine procedure of a number (1 NOT a, 2 colour inverted, 3 alpha inverted, 4 add,
// 5 subtract, 6 multiply, 7 screen, 8 colour of b with alpha of a, 9 colour of a with alpha of
// b, 10 overlay); null for any other number.
PixelCombineProc pixel_combine_proc(int32_t number);

// Every byte of `d` moved toward `s` by w / 256 (w in 0..256).
uint32_t mix_bytes(uint32_t d, uint32_t s, uint32_t w);

// Two packed pixels by the weight c / 256, all four channels: 0 (or less) gives b, above 254
// gives a.
uint32_t blend_argb_weight(uint32_t a, uint32_t b, int32_t c);
// Red, green and blue of a and b mixed by t (0 gives a, 1 gives b), each rounded by adding 0.5
// and truncating; the top byte of a.
uint32_t lerp_rgb_float(uint32_t a, uint32_t b, float t);

// Each destination pixel, all four channels, becomes d + floor((s - d) x w / 256) where w is
// the source pixel's top byte (BlendRowByAlpha) or the table's entry for it.
void BlendRowByAlpha(uint32_t* __restrict destination, const uint32_t* __restrict source, int32_t count);
void BlendRowByAlphaTable(uint32_t* __restrict destination, const uint32_t* __restrict source, int32_t count,
                          const uint8_t* table);
