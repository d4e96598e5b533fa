// fileio/tiff_lzw.cpp: the LZW decoder of TIFF strips (codes most
// significant bit first, the code width growing one code early).
#include <cstring>

#include "fileio/tiff_reader.h"

namespace {

constexpr int32_t kClearCode = 256;
constexpr int32_t kEndCode = 257;
constexpr int32_t kFirstFreeCode = 258;
// The output must stop this far before the end of the decoder's buffer.
constexpr int32_t kOutputMargin = 1000;

void reset_singles(TiffLzwTables* tables)
{
    for (int32_t i = 0; i < 256; ++i) {
        tables->pool[i] = uint8_t(i);
        tables->codes[i] = {1, i};
    }
}

// Codes from the strip's bytes; -1 once the bytes run out.
struct TiffCodeReader {
    const uint8_t* next;
    const uint8_t* end;
    uint32_t bits = 0;
    int32_t held = 0;

    int32_t read(int32_t width)
    {
        while (held < width) {
            if (next == end)
                return -1;
            bits = (bits << 8) | *next++;
            held += 8;
        }
        held -= width;
        return int32_t((bits >> held) & ((1u << width) - 1));
    }
};

int32_t width_for(int32_t next_code)
{
    return next_code >= 2047 ? 12 : next_code >= 1023 ? 11 : next_code >= 511 ? 10 : 9;
}

} // namespace

bool tiff_lzw_decode_strip(TiffLzwTables* tables, const uint8_t* source, int32_t size, uint8_t* destination,
                           int32_t capacity, int32_t* decoded)
{
    *decoded = 0;
    if (source == nullptr || size <= 0 || capacity <= kOutputMargin)
        return false;
    reset_singles(tables);
    TiffCodeReader in{source, source + size};
    const int32_t limit = capacity - kOutputMargin;
    int32_t out = 0;
    int32_t next_code = kFirstFreeCode;
    int32_t pool_used = 256;
    int32_t previous = -1;
    for (;;) {
        const int32_t code = in.read(width_for(next_code));
        if (code < 0)
            return false; // the end code is missing
        if (code == kEndCode)
            break;
        if (code == kClearCode) {
            next_code = kFirstFreeCode;
            pool_used = 256;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a clear has no string before it: only a single byte is sound.
            if (code > 255 || out + 1 > limit)
                return false;
            destination[out++] = uint8_t(code);
            previous = code;
            continue;
        }
        if (code > next_code || (code >= kClearCode && code < kFirstFreeCode) || next_code >= kTiffLzwCodes)
            return false;
        const TiffLzwEntry before = tables->codes[previous];
        // The new string is the previous one and the first byte of this one
        // (for the code being defined, its own first byte is the previous's).
        const uint8_t first =
            code < next_code ? tables->pool[tables->codes[code].offset] : tables->pool[before.offset];
        TiffLzwEntry added{before.length + 1, before.offset};
        if (before.offset + before.length == pool_used) {
            if (pool_used + 1 > kTiffLzwPoolSize)
                return false;
            tables->pool[pool_used++] = first;
        } else {
            if (pool_used + added.length > kTiffLzwPoolSize)
                return false;
            std::memmove(tables->pool + pool_used, tables->pool + before.offset, size_t(before.length));
            tables->pool[pool_used + before.length] = first;
            added.offset = pool_used;
            pool_used += added.length;
        }
        tables->codes[next_code++] = added;
        const TiffLzwEntry string = tables->codes[code];
        if (out + string.length > limit)
            return false;
        std::memcpy(destination + out, tables->pool + string.offset, size_t(string.length));
        out += string.length;
        previous = code;
    }
    *decoded = out;
    return true;
}
