// toolkit/extended80.h: 80-bit extended numbers from stored data.
#pragma once

#include <cstdint>

// The stored record is 12 bytes: a big-endian 80-bit extended value (sign
// bit, 15-bit exponent biased by 16383, 64-bit mantissa with an explicit
// integer bit), then 2 bytes that are not read. Only the first 10 are read.
constexpr int kExtended80RecordSize = 12;

// The double nearest below in magnitude (the mantissa is truncated, not
// rounded). Values past the double range become infinity, values below it
// denormals or zero, each with its sign; an all-ones exponent gives infinity
// (mantissa fraction 0) or NaN; a zero exponent gives zero.
void extended80_to_double(const uint8_t* record, double* out);
