// tests/support/hex_text.h: a pixel or word as eight hexadecimal digits, for
// test messages and tables that name colours.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}
