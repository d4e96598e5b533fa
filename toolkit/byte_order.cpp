/*
 * Reverses stored fields in place, byte by byte, so a field needs no alignment; the floating-point
 * forms then copy the reversed bytes out as a value. The bit search and the rotation stand apart
 * from this.
 */
#include "toolkit/byte_order.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_fixmath.h"

namespace {

void reverse_bytes(void* field, int n)
{
    auto* bytes = static_cast<uint8_t*>(field);
    std::reverse(bytes, bytes + n);
}

template <class Real> Real reverse_as(void* field)
{
    reverse_bytes(field, int(sizeof(Real)));
    Real value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

} // namespace

void swap_be16_in_place(void* field)
{
    reverse_bytes(field, 2);
}

void swap_be32_in_place(void* field)
{
    reverse_bytes(field, 4);
}

void swap_be64_in_place(void* field)
{
    reverse_bytes(field, 8);
}

float swap_be_float_in_place(void* field)
{
    return reverse_as<float>(field);
}

double swap_be_double_in_place(void* field)
{
    return reverse_as<double>(field);
}

void swap_bytes_n(int n, void* field)
{
    if (n <= 1)
        return;
    reverse_bytes(field, n);
}

void read_be24_in_place(void* field)
{
    // The value is complete before the copy overwrites the bytes it came from: 01 02 03 gives
    // 0x00010203.
    const auto* b = static_cast<const uint8_t*>(field);
    const uint32_t value = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
    std::memcpy(field, &value, sizeof value);
}

int16_t find_next_set_bit(const void* bits, int16_t count, int16_t start)
{
    // No bit lies before the string's first: a search from before it starts there.
    int16_t i = start < 0 ? int16_t(0) : start;
    while (i < count && !OktBitTst(bits, i))
        ++i;
    return i;
}

uint16_t rotate_left16(uint16_t value, int n)
{
    // An n of -1 gives k = 15, and 15 places left equal 1 right. At k = 0 both shifts are 0.
    const int k = n & 15;
    return uint16_t(value << k | value >> ((16 - k) & 15));
}
