// shell/clipboard_exchange_dib.h: device-independent bitmaps from the system
// clipboard, checked before use.
//
// A bitmap is outside data: its header, bit masks, colour table and pixels
// must all lie within its size, and its width and height must fit the 16-bit
// fields of the scrap's picture head. The reader takes the uncompressed forms
// of 1, 4, 8, 16, 24 and 32 bits a pixel (16 and 32 also with bit masks), and
// 8- and 4-bit run-length forms as they stand. Safe on any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kDibHeaderSize = 40;
constexpr int32_t kBmpFileHeaderSize = 14;

// What the checked header says, with the layout derived from it.
struct DibInfo {
    int32_t header_size = 0;
    int32_t width = 0;
    int32_t height = 0; // as stored: negative for rows stored top first
    int32_t bit_count = 0;
    uint32_t compression = 0;
    int32_t colour_count = 0; // entries of the colour table
    int32_t mask_bytes = 0;   // bit masks after a 40-byte header
    int32_t pixel_offset = 0; // where the pixels start
    int32_t row_bytes = 0;    // uncompressed rows; 0 for run-length data
    int32_t pixel_bytes = 0;  // bytes of pixel data
    int32_t rows() const { return height < 0 ? -height : height; }
};

// Checks the packed bitmap of `size` bytes at `dib`: false when it is damaged,
// of a form the reader does not take, or too large for the picture head.
bool read_dib_info(const uint8_t* dib, size_t size, DibInfo* info);

// The packed bitmap of a BMP file (its 14-byte file header dropped, the pixels
// moved up behind the colour table when the file leaves a gap); false for a
// damaged file or bitmap.
bool dib_from_bmp_file(const std::vector<uint8_t>& file, std::vector<uint8_t>* dib, DibInfo* info);
// A BMP file of the packed bitmap `dib` (already checked into `info`).
std::vector<uint8_t> bmp_file_from_dib(const uint8_t* dib, const DibInfo& info);

// Bytes of a 24-bit row of `width` pixels: (3w + 3) rounded down to a multiple of 4.
int32_t dib_rgb24_row_bytes(int32_t width);
// Redraws an uncompressed bitmap as 24-bit rows, bottom row first, each
// dib_rgb24_row_bytes(width) bytes with its padding zeroed, at `out`, which
// holds that times the rows. False for the run-length forms, which are not
// redrawn. Colour indexes past the table give black.
bool dib_to_rgb24(const uint8_t* dib, const DibInfo& info, uint8_t* out);
