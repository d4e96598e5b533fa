// materials/weave_record_internal.h: what the weave record's files share.
#pragma once
#include <cstdint>

// Bit `index` of a drawdown row, the most significant bit of each byte first
// (the order every bit row of the program uses).
inline bool bit_is_set(const uint8_t* row, int32_t index)
{
    return (row[index >> 3] & (0x80u >> (index & 7))) != 0;
}

inline void set_bit(uint8_t* row, int32_t index)
{
    row[index >> 3] = uint8_t(row[index >> 3] | (0x80u >> (index & 7)));
}
