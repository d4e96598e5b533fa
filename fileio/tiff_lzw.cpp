// fileio/tiff_lzw.cpp: the LZW decoder of TIFF strips (codes most
// significant bit first, the code width growing one code early).
//
// The strip is decoded whole into one buffer, so every string of the table
// already lies in that buffer where it was first written: an entry is its
// place and length there, and a new string is the previous one plus the
// first byte that follows it, which is the next string's. No string is ever
// copied into a pool, so no valid strip can run out of room for its table,
// however long its strings grow before the table is cleared.
#include <cstring>

#include "fileio/tiff_reader.h"

namespace {

constexpr int32_t kClearCode = 256;
constexpr int32_t kEndCode = 257;
constexpr int32_t kFirstFreeCode = 258;
// The output must stop this far before the end of the decoder's buffer.
constexpr int32_t kOutputMargin = 1000;
// Strings are copied in pieces of this many bytes; the margin leaves room
// for the last piece to run past the string.
constexpr int32_t kCopyPiece = 16;
static_assert(kOutputMargin > kCopyPiece);
// The longest string a table holds: one byte more per entry after the first.
constexpr int64_t kLongestString = kTiffLzwCodes - kFirstFreeCode + 1;

// Codes from the strip's bytes; -1 once the bytes run out.
struct TiffCodeReader {
    const uint8_t* bytes;
    uint64_t bit_count;
    uint64_t position = 0; // in bits

    int32_t read(int32_t width)
    {
        if (position + uint64_t(width) > bit_count)
            return -1;
        const uint64_t byte = position >> 3;
        const uint32_t skip = uint32_t(position & 7);
        position += uint64_t(width);
        // Three bytes hold any code of 12 bits or fewer at any bit offset.
        uint32_t window = uint32_t(bytes[byte]) << 16;
        if ((byte + 1) * 8 < bit_count)
            window |= uint32_t(bytes[byte + 1]) << 8;
        if ((byte + 2) * 8 < bit_count)
            window |= bytes[byte + 2];
        return int32_t((window >> (24 - skip - uint32_t(width))) & ((1u << width) - 1));
    }
};

int32_t width_for(int32_t next_code)
{
    return next_code >= 2047 ? 12 : next_code >= 1023 ? 11 : next_code >= 511 ? 10 : 9;
}

// Copies a string of `n` bytes that ends at or before `destination`, a piece
// at a time: each piece is read whole before it is stored, and the bytes a
// piece takes from past the string's end are rewritten by the strings after.
inline void copy_string(uint8_t* destination, const uint8_t* source, int32_t n)
{
    for (int32_t i = 0; i < n; i += kCopyPiece) {
        uint8_t piece[kCopyPiece];
        std::memcpy(piece, source + i, kCopyPiece);
        std::memcpy(destination + i, piece, kCopyPiece);
    }
}

} // namespace

int64_t tiff_lzw_most_output(int64_t size)
{
    // Codes are at least 9 bits, and the k-th code after a clear stands for
    // at most k bytes, never more than the longest string.
    const int64_t codes = size * 8 / 9;
    if (codes <= kLongestString)
        return codes * (codes + 1) / 2;
    return kLongestString * (kLongestString + 1) / 2 + (codes - kLongestString) * kLongestString;
}

bool tiff_lzw_decode_strip(TiffLzwTables* tables, const uint8_t* source, int32_t size, uint8_t* destination,
                           int32_t capacity, int32_t* decoded)
{
    *decoded = 0;
    if (source == nullptr || size <= 0 || capacity <= kOutputMargin)
        return false;
    TiffCodeReader in{source, uint64_t(size) * 8};
    TiffLzwEntry* codes = tables->codes;
    const int32_t limit = capacity - kOutputMargin;
    int32_t out = 0;
    int32_t next_code = kFirstFreeCode;
    TiffLzwEntry previous{0, 0}; // length 0: no string before (after a clear)
    for (;;) {
        const int32_t code = in.read(width_for(next_code));
        if (code < 0)
            return false; // the end code is missing
        if (code == kEndCode)
            break;
        if (code == kClearCode) {
            next_code = kFirstFreeCode;
            previous.length = 0;
            continue;
        }
        if (previous.length == 0) {
            // The first code after a clear has no string before it: only a single byte is sound.
            if (code > 255 || out + 1 > limit)
                return false;
            destination[out] = uint8_t(code);
            previous = {1, out++};
            continue;
        }
        if (code > next_code || (code >= kClearCode && code < kFirstFreeCode) || next_code >= kTiffLzwCodes)
            return false;
        TiffLzwEntry string{1, out};
        if (code < kClearCode) {
            if (out + 1 > limit)
                return false;
            destination[out] = uint8_t(code);
        } else if (code < next_code) {
            string.length = codes[code].length;
            if (out + string.length > limit)
                return false;
            copy_string(destination + out, destination + codes[code].offset, string.length);
        } else {
            // The code being defined: the previous string and its own first byte.
            string.length = previous.length + 1;
            if (out + string.length > limit)
                return false;
            copy_string(destination + out, destination + previous.offset, previous.length);
            destination[out + previous.length] = destination[previous.offset];
        }
        // The previous string is followed in the output by this one's first byte.
        codes[next_code++] = {previous.length + 1, previous.offset};
        out += string.length;
        previous = string;
    }
    *decoded = out;
    return true;
}
