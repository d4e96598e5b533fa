// toolkit/byte_order.h: byte reversal of fields in memory, and bit helpers.
//
// External data is big-endian and this target is little-endian, so turning a
// stored field into a native one and back is the same reversal. These work in
// place on a field already in memory; new code reads and writes external data
// through the reader and writer of toolkit/be_io.h instead.
#pragma once
#include <cstdint>

// Reverse the 2, 4 or 8 bytes at `field` (any alignment).
void swap_be16_in_place(void* field);
void swap_be32_in_place(void* field);
void swap_be64_in_place(void* field);
// Second entry points of the base library, kept for their callers: the same reversals.
inline void swap_be16_in_place_b(void* field)
{
    swap_be16_in_place(field);
}
inline void swap_be32_in_place_b(void* field)
{
    swap_be32_in_place(field);
}
inline void swap_bytes16(void* field)
{
    swap_be16_in_place(field);
}
inline void swap_bytes32(void* field)
{
    swap_be32_in_place(field);
}

// Reverse the 4 or 8 bytes at `field` and return the float or double they now hold.
float swap_be_float_in_place(void* field);
double swap_be_double_in_place(void* field);

// Reverse `n` bytes at `field`; n <= 1 does nothing.
void swap_bytes_n(int n, void* field);

// Replace the 4 bytes at `field` by the native 32-bit value of the 3-byte
// big-endian number they begin with (the fourth byte is overwritten).
void read_be24_in_place(void* field);

// The first index i with start <= i < count whose bit is set (bit 0 is the
// most significant bit of the first byte); count when none, and start itself
// when start >= count. A negative start is taken as 0 (the search never
// reads before the string).
int16_t find_next_set_bit(const void* bits, int16_t count, int16_t start);

// `value` rotated left by n mod 16 (a negative n rotates right).
uint16_t rotate_left16(uint16_t value, int n);
