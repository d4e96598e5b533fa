// toolkit/ascii_digit.h: the digit test of the number readers and writers,
// independent of the C locale.
#pragma once

inline bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}
