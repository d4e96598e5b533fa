// tools/rescomp/rescomp_numbers.h: digits, and the big-endian bytes resources
// are made of.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_types.h"

// The value of a hexadecimal digit; -1 for any other character.
constexpr int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline void put_u16(std::vector<uint8_t>& data, uint16_t v)
{
    data.push_back(uint8_t(v >> 8));
    data.push_back(uint8_t(v));
}

inline void put_u32(std::vector<uint8_t>& data, uint32_t v)
{
    put_u16(data, uint16_t(v >> 16));
    put_u16(data, uint16_t(v));
}

// Top, left, bottom, right.
inline void put_rect(std::vector<uint8_t>& data, const OktRect& r)
{
    for (const int16_t side : {r.top, r.left, r.bottom, r.right})
        put_u16(data, uint16_t(side));
}

// A length byte, then the bytes (at most 255).
inline void put_counted(std::vector<uint8_t>& data, const std::string& text)
{
    data.push_back(uint8_t(text.size()));
    data.insert(data.end(), text.begin(), text.end());
}

// A zero byte when the data so far are of odd length.
inline void pad_even(std::vector<uint8_t>& data)
{
    if (data.size() % 2 != 0)
        data.push_back(0);
}
