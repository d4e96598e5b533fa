// fileio/gif_symbols.h: strings of palette indices stored packed at the LZW
// minimum code size, shared by the GIF decoder (gif_reader.h) and encoder
// (gif_writer.h).
//
// A string of `count` symbols of `bits` bits each (1 to 8) is stored most
// significant bit first within each byte; the last byte is padded with zero
// bits. With 8 bits the bytes are the symbols themselves.
#pragma once
#include <cstdint>

// Bytes a packed string of `count` symbols of `bits` bits takes.
constexpr int32_t packed_symbol_bytes(int32_t count, int16_t bits)
{
    return (count * bits + 7) / 8;
}

// Packs `count` symbols into `destination` (packed_symbol_bytes bytes);
// returns the bytes written. Only the low `bits` bits of each symbol count.
int32_t pack_symbols(uint8_t* destination, const uint8_t* symbols, int16_t bits, int32_t count);
// Unpacks `count` symbols of `bits` bits from `source` into `destination`.
void unpack_symbols(uint8_t* destination, const uint8_t* source, int16_t bits, int32_t count);
