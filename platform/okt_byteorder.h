// platform/okt_byteorder.h: run-length packing of byte rows, and byte
// swapping of 32-bit arrays.
//
// The byte-run code of picture, layered-image and TIFF rows: a header byte n
// from 0 to 127 is followed by n + 1 literal bytes; a header from -1 to -127
// by one byte that repeats 1 - n times; the header -128 is a no-operation
// that unpacking skips and packing never writes. Packed rows come from
// files, so unpacking trusts nothing in them. Safe on any thread: no state
// outside the arguments.
#pragma once
#include <cstdint>

// Packs the `count` bytes at *src into *dst and advances both pointers past
// what was read and written; the bytes packed must lie before `srcEnd`
// (count is cut to what lies there). Runs of three or more equal bytes
// become repeat runs, everything else literal runs of at most 128 bytes.
// *dst must have room for count + (count + 127) / 128 bytes. Returns the
// number of bytes written.
int32_t OktPackBits(const uint8_t** src, const uint8_t* srcEnd, uint8_t** dst, int32_t count);

// Unpacks runs from *src until exactly `count` bytes are written to *dst
// (which must have room for them), and advances both pointers past what was
// read and written. False, with both pointers left as they were (the bytes
// at *dst unspecified), when a run would read at or past `srcEnd` or would
// write more than `count` bytes.
[[nodiscard]] bool OktUnpackBits(const uint8_t** src, const uint8_t* srcEnd, uint8_t** dst, int32_t count);

// Reverses the bytes of each 32-bit value of the array in place; `bytes` is
// the array's length in bytes (a trailing part of a value is left as it is).
void OktFlipLongArray(void* values, int32_t bytes);
