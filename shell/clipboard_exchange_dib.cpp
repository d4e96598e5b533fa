/*
 * Checks a packed bitmap once, then turns it into a BMP file or plain 24-bit rows. read_dib_info
 * does the validating and records the layout in a DibInfo. bmp_file_from_dib and dib_to_rgb24
 * index the bytes by that record without a size to test against, so the same bytes must have
 * passed the check first. dib_from_bmp_file runs the check on what follows the file header, then
 * rebuilds the bitmap with its pixels directly behind the colour table. The functions that can
 * fail write their outputs only on success.
 */
#include "shell/clipboard_exchange_dib.h"

#include <bit>
#include <cstring>

#include "shell/clipboard_exchange.h"

namespace {

constexpr uint32_t kDibRgb = 0;
constexpr uint32_t kDibRle8 = 1;
constexpr uint32_t kDibRle4 = 2;
constexpr uint32_t kDibBitFields = 3;

// Built from single bytes, so it works at any alignment and on any byte order; behind a 14-byte
// file header the fields are not 4-byte aligned.
uint32_t dib_le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t dib_le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void dib_put_le32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

bool dib_bit_count_taken(uint32_t bits, uint32_t compression)
{
    switch (compression) {
    case kDibRgb:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kDibBitFields:
        return bits == 16 || bits == 32;
    case kDibRle8:
        return bits == 8;
    case kDibRle4:
        return bits == 4;
    default:
        return false;
    }
}

// One channel of a pixel by its bit mask, scaled to 0..255.
uint8_t dib_masked_channel(uint32_t pixel, uint32_t mask)
{
    // A zero mask would make the shift 32, which is undefined, and the divisor zero.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    // 64 bits wide because a mask of many bits times 255 overflows 32. The value keeps a subset of
    // the mask's bits, so it is at most `top` and the result at most 255. With mask 0x7C00 the
    // shift is 10 and `top` 31, so a value of 16 gives 4080 / 31 = 131.
    const uint64_t value = (pixel & mask) >> shift;
    return uint8_t(value * 255 / top);
}

// The masks of a 16- or 32-bit pixel: {red, green, blue}.
struct DibMasks {
    uint32_t red, green, blue;
};

DibMasks dib_pixel_masks(const uint8_t* dib, const DibInfo& info)
{
    if (info.compression == kDibBitFields)
        return {dib_le32(dib + 40), dib_le32(dib + 44), dib_le32(dib + 48)};
    if (info.bit_count == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

} // namespace

bool read_dib_info(const uint8_t* dib, size_t size, DibInfo* info)
{
    // The upper limit on `size` is what lets the offsets and lengths below be narrowed to int32_t:
    // each is proved to lie within `size` first.
    if (!dib || size < size_t(kDibHeaderSize) || size > size_t(INT32_MAX))
        return false;
    DibInfo d;
    const uint32_t header = dib_le32(dib);
    if (header < uint32_t(kDibHeaderSize) || header > size)
        return false;
    d.header_size = int32_t(header);
    d.width = int32_t(dib_le32(dib + 4));
    d.height = int32_t(dib_le32(dib + 8));
    const uint32_t planes = dib_le16(dib + 12);
    d.bit_count = dib_le16(dib + 14);
    d.compression = dib_le32(dib + 16);
    const uint32_t image_size = dib_le32(dib + 20);
    const uint32_t colours_used = dib_le32(dib + 32);
    // The height limits also keep rows() from negating the lowest int32_t, which would overflow.
    if (d.width < 1 || d.width > kClipMaxWidth || d.height == 0 || d.height < -kClipMaxHeight ||
        d.height > kClipMaxHeight || planes != 1 ||
        !dib_bit_count_taken(uint32_t(d.bit_count), d.compression))
        return false;
    const bool run_length = d.compression == kDibRle8 || d.compression == kDibRle4;
    if (run_length && d.height < 0)
        return false; // run-length rows are stored bottom first only
    // Bit masks follow a 40-byte header; longer headers hold them inside.
    d.mask_bytes = d.compression == kDibBitFields && header == uint32_t(kDibHeaderSize) ? 12 : 0;
    // A count of 0 stands for a full table: 4 bits a pixel then means 16 entries. A larger count
    // than the pixels can index is refused.
    if (d.bit_count <= 8) {
        const uint32_t most = 1u << d.bit_count;
        if (colours_used > most)
            return false;
        d.colour_count = int32_t(colours_used ? colours_used : most);
    } else {
        // These pixels do not index a table, but one may still be present, and its entries push
        // the pixels further back.
        if (colours_used > 256)
            return false;
        d.colour_count = int32_t(colours_used);
    }
    // An 8-bit bitmap with a 40-byte header and a full table has its pixels at 40 + 0 + 256 * 4 =
    // 1064.
    const int64_t offset = int64_t(header) + d.mask_bytes + int64_t(d.colour_count) * 4;
    int64_t pixels = 0;
    if (run_length) {
        // Run-length data are as long as the header says; uncompressed rows
        // are as long as their layout makes them, whatever it says.
        pixels = image_size;
        if (pixels == 0)
            return false;
    } else {
        // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32 * 4 =
        // 16 bytes. Run-length data leave row_bytes at 0, which dib_to_rgb24 relies on to tell
        // them apart.
        d.row_bytes = int32_t((int64_t(d.width) * d.bit_count + 31) / 32 * 4);
        pixels = int64_t(d.row_bytes) * d.rows();
    }
    // Extra bytes after the pixels are accepted; missing ones are not.
    if (offset + pixels > int64_t(size))
        return false;
    d.pixel_offset = int32_t(offset);
    d.pixel_bytes = int32_t(pixels);
    *info = d;
    return true;
}

bool dib_from_bmp_file(const std::vector<uint8_t>& file, std::vector<uint8_t>* dib, DibInfo* info)
{
    if (file.size() < size_t(kBmpFileHeaderSize) + kDibHeaderSize || file[0] != 'B' || file[1] != 'M')
        return false;
    const uint8_t* packed = file.data() + kBmpFileHeaderSize;
    const size_t rest = file.size() - kBmpFileHeaderSize;
    // The header alone is checked first with the whole rest as its size; the
    // pixels are then taken from where the file says they are.
    DibInfo d;
    if (!read_dib_info(packed, rest, &d))
        return false;
    // Held in 64 bits so that adding the pixel length below cannot wrap round and pass the size
    // test.
    const uint64_t pixels_at = dib_le32(file.data() + 10);
    if (pixels_at < uint64_t(kBmpFileHeaderSize) + uint64_t(d.pixel_offset) ||
        pixels_at + uint64_t(d.pixel_bytes) > file.size())
        return false;
    // Header, masks and table are copied as one piece and the pixels appended, so `d.pixel_offset`
    // is right for the new bitmap whatever gap the file had.
    dib->assign(packed, packed + d.pixel_offset);
    dib->insert(dib->end(), file.begin() + int64_t(pixels_at),
                file.begin() + int64_t(pixels_at + d.pixel_bytes));
    *info = d;
    return true;
}

std::vector<uint8_t> bmp_file_from_dib(const uint8_t* dib, const DibInfo& info)
{
    const size_t size = size_t(info.pixel_offset) + size_t(info.pixel_bytes);
    std::vector<uint8_t> file(kBmpFileHeaderSize + size);
    file[0] = 'B';
    file[1] = 'M';
    dib_put_le32(file.data() + 2, uint32_t(file.size()));
    // Counted from the start of the file, so a pixel offset of 1064 becomes 1078. The four bytes
    // before this field keep the zeros the vector was made with.
    dib_put_le32(file.data() + 10, uint32_t(kBmpFileHeaderSize + info.pixel_offset));
    std::memcpy(file.data() + kBmpFileHeaderSize, dib, size);
    return file;
}

int32_t dib_rgb24_row_bytes(int32_t width)
{
    return (3 * width + 3) & ~3;
}

bool dib_to_rgb24(const uint8_t* dib, const DibInfo& info, uint8_t* out)
{
    if (info.row_bytes == 0)
        return false;
    const int32_t out_row = dib_rgb24_row_bytes(info.width);
    const int32_t rows = info.rows();
    // Besides the row padding, this supplies the black for colour indexes that the loop skips.
    std::memset(out, 0, size_t(out_row) * size_t(rows));
    const uint8_t* colours = dib + info.header_size + info.mask_bytes;
    const DibMasks masks = dib_pixel_masks(dib, info);
    const int bits = info.bit_count;
    for (int32_t y = 0; y < rows; ++y) {
        // Output rows go bottom first, as a positive height stores them.
        const int32_t source_row = info.height > 0 ? y : rows - 1 - y;
        const uint8_t* src = dib + info.pixel_offset + int64_t(source_row) * info.row_bytes;
        uint8_t* dst = out + int64_t(y) * out_row;
        for (int32_t x = 0; x < info.width; ++x, dst += 3) {
            if (bits <= 8) {
                const int per_byte = 8 / bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 reads byte 1 with
                // shift 8 - 4 * 2 = 0, the low half.
                const int shift = 8 - bits * (x % per_byte + 1);
                const int32_t index = (src[x / per_byte] >> shift) & ((1 << bits) - 1);
                // Table entries are 4 bytes in the output's own order, blue, green, red; the
                // fourth byte is dropped.
                if (index < info.colour_count)
                    std::memcpy(dst, colours + 4 * index, 3);
            } else if (bits == 24) {
                std::memcpy(dst, src + 3 * x, 3);
            } else {
                const uint32_t pixel = bits == 16 ? dib_le16(src + 2 * x) : dib_le32(src + 4 * x);
                dst[0] = dib_masked_channel(pixel, masks.blue);
                dst[1] = dib_masked_channel(pixel, masks.green);
                dst[2] = dib_masked_channel(pixel, masks.red);
            }
        }
    }
    return true;
}
