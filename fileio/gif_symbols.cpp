// Packing of index strings at the LZW minimum code size.
#include "fileio/gif_symbols.h"

#include <cstring>

// Converts strings of one-byte symbols to and from a packed bit stream, most significant bit
// first. Both directions shift bits through a 32-bit accumulator that holds under eight bits
// between symbols, so bits pushed off its top no longer matter. With 3 bits, the symbols 5, 2, 7
// pack to 0xAB 0x80 and the return is 2.
int32_t pack_symbols(uint8_t* destination, const uint8_t* symbols, int16_t bits, int32_t count)
{
    if (count <= 0)
        return 0;
    if (bits == 8) {
        std::memcpy(destination, symbols, size_t(count));
        return count;
    }
    const uint32_t mask = (1u << bits) - 1;
    uint32_t held = 0;
    int32_t held_bits = 0;
    uint8_t* out = destination;
    for (int32_t i = 0; i < count; ++i) {
        held = (held << bits) | (symbols[i] & mask);
        held_bits += bits;
        if (held_bits >= 8) {
            held_bits -= 8;
            *out++ = uint8_t(held >> held_bits);
        }
    }
    if (held_bits > 0)
        *out++ = uint8_t(held << (8 - held_bits));
    return int32_t(out - destination);
}

void unpack_symbols(uint8_t* destination, const uint8_t* source, int16_t bits, int32_t count)
{
    if (count <= 0)
        return;
    if (bits == 8) {
        std::memcpy(destination, source, size_t(count));
        return;
    }
    const uint32_t mask = (1u << bits) - 1;
    uint32_t held = 0;
    int32_t held_bits = 0;
    for (int32_t i = 0; i < count; ++i) {
        // One byte is enough to refill, since bits is below 8 here, and nothing is read past the
        // packed string's last byte.
        if (held_bits < bits) {
            held = (held << 8) | *source++;
            held_bits += 8;
        }
        held_bits -= bits;
        destination[i] = uint8_t((held >> held_bits) & mask);
    }
}
