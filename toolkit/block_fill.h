// toolkit/block_fill.h: the fill and copy routines the program uses instead
// of the C library's.
//
// Counts are signed 32-bit; a count <= 0 does nothing. Destinations may have
// any alignment. Every routine writes exactly the bytes it names, and the
// vector path (g_toolkitUseMmx) writes the same bytes as the scalar path.
// Safe on any thread: no state besides the switch, which is set once at start.
#pragma once
#include <cstdint>

// Selects the vector path of the fill and copy routines; set once at start.
extern uint8_t g_toolkitUseMmx;

// n / 4 copies of `value` as one continuous byte stream from `dst` (value's
// bytes in memory order), then value's low byte into each of the n % 4 bytes left.
void block_fill(uint32_t value, void* dst, int32_t n);
// n 32-bit words.
void block_fill_longs(uint32_t value, void* dst, int32_t n);
// n 16-bit values; an odd start keeps the byte stream in step (low byte first).
void block_fill_shorts(uint16_t value, void* dst, int32_t n);
// n bytes.
void block_fill_bytes(uint8_t value, void* dst, int32_t n);

// Forward copy of n bytes: safe when the ranges overlap with dst below src,
// not when dst lies above src (use block_move).
void block_copy(void* dst, const void* src, int32_t n);
// Forward copy of n 32-bit words, with block_copy's overlap rule.
void block_copy_longs(void* dst, const void* src, int32_t n);
// Copy of n bytes, safe for any overlap.
void block_move(void* dst, const void* src, int32_t n);

// n 32-bit words of `value` (signed or unsigned 16-bit count).
void fill_longs(void* dst, int32_t n, uint32_t value);
void fill_longs_u16(void* dst, uint16_t n, uint32_t value);
// n 16-bit words of `value` (signed or unsigned 16-bit count).
void fill_shorts(void* dst, int32_t n, uint16_t value);
void fill_shorts_u16(void* dst, uint16_t n, uint16_t value);
