// fileio/color_quantizer.h: reduces the colours of a picture to a colour
// table of at most 256 entries by median cut, and maps rows of pixels to
// table indices with error diffusion.
//
// Typical use: histogram_alloc, histogram_add_pixels for every row,
// build_color_table, histogram_free; then make_inverse_table,
// dither_map_begin, dither_map_row for each row from top to bottom,
// dither_map_end.
//
// Pixels are 32-bit words with red in bits 16-23, green in 8-15 and blue in
// 0-7; the top byte is ignored. `bits` is the histogram's resolution per
// channel, 1 to 8 (the callers use 5); anything else is refused. The
// histogram and the mapping buffers are process-wide: one quantization runs
// at a time, on the user-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_pixmaps.h"
#include "platform/okt_types.h"

constexpr int16_t kQuantizerMinBits = 1;
constexpr int16_t kQuantizerMaxBits = 8;

// Alert shown when the box tree runs out of nodes (out of memory).
constexpr int16_t kAlertQuantizerMemory = 11;

// ---- Histogram

// Allocates and clears the histogram of 2^(3 bits) 16-bit counts (replacing
// any earlier one); false when the size is refused or memory is short.
[[nodiscard]] bool histogram_alloc(int16_t bits);
// Counts `count` pixels. A cell stops at 65,535 and the pixels beyond are not
// counted in the total. Nothing happens without a histogram of `bits`.
void histogram_add_pixels(const uint32_t* pixels, int32_t count, int16_t bits);
void histogram_free();

// ---- Colour table

// Builds `count` colours from the histogram (of `bits`) into the table,
// written from `first` up to index 127 and then downward from
// first + count - 1. A picture with fewer occupied histogram cells than
// `count` gets one entry per cell and leaves the other entries as they
// were. Only the red, green and blue of the entries are written (byte x
// 256). False, with the table unchanged, when the arguments do not fit the
// table or the histogram, or the node pool cannot be had.
[[nodiscard]] bool build_color_table(OktColorTableHandle table, int16_t first, int16_t count, int16_t bits);

// ---- Inverse table and mapping

// Byte layout of an inverse table handle, (2^bits)^3 + 268 bytes in all:
// the table's seed (32 bits), bits (16 bits), one table index per histogram
// cell in red-major order, then a 32-bit zero, the 16-bit count of table
// colours that share a cell with an earlier one, and one link byte per table
// index (the other colour of its cell). Numbers in native byte order.
constexpr int32_t kInverseSeedOffset = 0;
constexpr int32_t kInverseBitsOffset = 4;
constexpr int32_t kInverseCellsOffset = 6;
constexpr int32_t kInverseExtraBytes = 268;
// Offsets within the duplicate area that follows the cells.
constexpr int32_t kInverseDuplicateCountOffset = 4;
constexpr int32_t kInverseLinksOffset = 6;

// Fills `inverse` (resized to (2^bits)^3 + 268 bytes) with the nearest table
// index of every histogram cell, found by growing each colour's cell
// breadth-first. False when the arguments are refused or memory is short.
[[nodiscard]] bool make_inverse_table(OktColorTableHandle table, OktHandle inverse, int16_t bits);

// Allocates the mapping buffers for rows of `width` pixels (replacing any
// earlier ones); false, nothing kept, when memory is short, the inverse table
// is smaller than 1000 bytes or does not hold the cells its bits announce.
// The table and the inverse table must live until dither_map_end.
[[nodiscard]] bool dither_map_begin(int32_t width, OktColorTableHandle table, OktHandle inverse);
// Maps one row (at most `width` pixels) to table indices with error
// diffusion; rows come in order from top to bottom. Nothing without
// dither_map_begin.
void dither_map_row(const uint32_t* pixels, uint8_t* indices, int32_t count);
void dither_map_end();
