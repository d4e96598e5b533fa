// platform/okt_print_hex.cpp: bytes as PostScript hexadecimal lines.
#include "platform/okt_print_hex.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Each byte's two digits.
constexpr std::array<char, 512> make_digits()
{
    constexpr char kHex[] = "0123456789ABCDEF";
    std::array<char, 512> table{};
    // Byte 0xAF is entry 175: its digits go to table[350] as 'A' and table[351] as 'F', so one
    // two-byte copy fetches the pair.
    for (int i = 0; i < 256; ++i) {
        table[size_t(i) * 2] = kHex[i >> 4];
        table[size_t(i) * 2 + 1] = kHex[i & 15];
    }
    return table;
}
constexpr std::array<char, 512> kDigits = make_digits();

} // namespace

size_t okt_hex_lines(const uint8_t* bytes, size_t count, char* out)
{
    char* p = out;
    for (size_t at = 0; at < count; at += kOktHexLineBytes) {
        // The last pass takes what is left: 70 bytes give lines of 32, 32 and 6, 146 characters in
        // all; a count of 0 writes nothing.
        const size_t n = std::min(kOktHexLineBytes, count - at);
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(p, &kDigits[size_t(bytes[at + i]) * 2], 2);
            p += 2;
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    return size_t(p - out);
}
