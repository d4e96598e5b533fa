// tools/rescomp/mac_roman.h: Unicode to the program's stored character set.
#pragma once
#include <cstdint>

// The Mac Roman byte for code point `cp`; false when the set has none.
// ASCII maps to itself (control characters included).
bool mac_roman_from_unicode(char32_t cp, uint8_t& out);
