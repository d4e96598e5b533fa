// platform/okt_print_hex.h: bytes as PostScript hexadecimal lines.
//
// 32 bytes a line, as 64 uppercase digits and a carriage return and line
// feed; the last line of a call holds what is left. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kOktHexLineBytes = 32;

// The characters okt_hex_lines writes for `count` bytes.
constexpr size_t okt_hex_lines_size(size_t count)
{
    return count * 2 + (count + kOktHexLineBytes - 1) / kOktHexLineBytes * 2;
}
// Writes the lines to `out` (okt_hex_lines_size(count) characters, no
// terminator); the number written.
size_t okt_hex_lines(const uint8_t* bytes, size_t count, char* out);
