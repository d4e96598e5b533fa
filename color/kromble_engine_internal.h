// color/kromble_engine_internal.h: the row kernels of the colour formula
// engine, shared by its files and its tests.
#pragma once
#include <cstdint>

// One computing opcode over a row: out[i] from a[i], b[i] and t[i] (the
// sources the opcode takes; the others are not read). `out` may be one of
// the sources.
using KrombleRowKernel = void (*)(const int16_t* a, const int16_t* b, const int16_t* t, int16_t* out,
                                  int32_t width);

// The kernel of a computing opcode (3-9, 11-20, 25-29); null for the opcodes
// that compute nothing here (move, swap and the empty ones) and for opcodes
// outside 0..32.
KrombleRowKernel kromble_row_kernel(int16_t opcode);
// The number of sources an opcode reads (0 to 3).
int kromble_opcode_source_count(int16_t opcode);

// The 4.12 value of a channel byte, b / 255 as the framework's ratio shifted
// right by 4: 0 for 0, 4096 for 255.
int16_t kromble_byte_value(uint8_t byte);
// The byte a 4.12 value stores into a channel: (v x 255 + 2048) >> 12,
// not yet limited to 0..255.
constexpr int32_t kromble_value_byte(int32_t value)
{
    return (value * 255 + 2048) >> 12;
}

// The byte at `shift` (16 red, 8 green, 0 blue, 24 the top byte) of each
// pixel as a 4.12 value; `inverted` reads 255 minus the byte.
void kromble_channel_to_row(const uint32_t* pixels, int shift, bool inverted, int16_t* out, int32_t width);
// The channel byte at `shift` of each pixel set from the row: the value's
// byte limited to 0..255 (`inverted`: 255 minus it).
void kromble_row_to_channel(const int16_t* row, int shift, bool inverted, uint32_t* pixels, int32_t width);

// The scalar references of the kernels that have SSE forms, for the tests.
void kromble_channel_to_row_scalar(const uint32_t* pixels, int shift, bool inverted, int16_t* out,
                                   int32_t width);
void kromble_row_to_channel_scalar(const int16_t* row, int shift, bool inverted, uint32_t* pixels,
                                   int32_t width);
KrombleRowKernel kromble_row_kernel_scalar(int16_t opcode);
