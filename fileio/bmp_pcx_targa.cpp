/*
 * Turns the fixed headers of BMP, PCX and Targa files into records and back, decides whether a
 * parsed header can be converted, builds the headers for writing, and codes and decodes PCX rows.
 * Parse and store of a format use the same byte offsets, so the two must change together. A reader
 * parses, then checks, and only then computes sizes from the fields, because the checks hold both
 * sides to 1 to 32767. Callers supply byte buffers of the full header size, and nothing is kept
 * between calls.
 */
#include "fileio/bmp_pcx_targa.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "toolkit/le_io.h"

namespace {

// The largest side a document has.
constexpr int32_t kRasterLargestSide = 32767;

// Half up to a whole number, kept inside what a field of `limit` holds.
int32_t raster_round_half_up(double value, int32_t limit)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0 and never
    // reaches the integer cast.
    if (!(value > 0.0))
        return 0;
    // 72.4 becomes 72 and 72.5 becomes 73.
    const double rounded = std::floor(value + 0.5);
    // The limit is compared as a double, because casting a value too large for int32_t is
    // undefined.
    return rounded >= double(limit) ? limit : int32_t(rounded);
}

} // namespace

// ---- BMP ----

BmpHeader bmp_header_parse(const uint8_t* bytes)
{
    // Fields are loaded one at a time because the record cannot mirror the file: file_size lies at
    // offset 2, where a 32-bit member would not be aligned.
    BmpHeader header;
    header.magic[0] = bytes[0];
    header.magic[1] = bytes[1];
    header.file_size = load_le32(bytes + 2);
    header.reserved = load_le32(bytes + 6);
    header.data_offset = load_le32(bytes + 10);
    header.info_size = load_le32(bytes + 14);
    header.width = int32_t(load_le32(bytes + 18));
    header.height = int32_t(load_le32(bytes + 22));
    header.planes = load_le16(bytes + 26);
    header.bits = load_le16(bytes + 28);
    header.compression = load_le32(bytes + 30);
    header.image_size = load_le32(bytes + 34);
    header.x_pixels_per_metre = int32_t(load_le32(bytes + 38));
    header.y_pixels_per_metre = int32_t(load_le32(bytes + 42));
    header.colors_used = load_le32(bytes + 46);
    header.colors_important = load_le32(bytes + 50);
    return header;
}

void bmp_header_store(const BmpHeader& header, uint8_t* bytes)
{
    // The fields cover all 54 bytes, so the buffer needs no clearing first.
    bytes[0] = header.magic[0];
    bytes[1] = header.magic[1];
    store_le32(bytes + 2, header.file_size);
    store_le32(bytes + 6, header.reserved);
    store_le32(bytes + 10, header.data_offset);
    store_le32(bytes + 14, header.info_size);
    store_le32(bytes + 18, uint32_t(header.width));
    store_le32(bytes + 22, uint32_t(header.height));
    store_le16(bytes + 26, header.planes);
    store_le16(bytes + 28, header.bits);
    store_le32(bytes + 30, header.compression);
    store_le32(bytes + 34, header.image_size);
    store_le32(bytes + 38, uint32_t(header.x_pixels_per_metre));
    store_le32(bytes + 42, uint32_t(header.y_pixels_per_metre));
    store_le32(bytes + 46, header.colors_used);
    store_le32(bytes + 50, header.colors_important);
}

bool bmp_top_down(const BmpHeader& header)
{
    return header.height < 0;
}

int32_t bmp_picture_height(const BmpHeader& header)
{
    // INT32_MIN has no positive counterpart: it stays negative and is refused.
    return header.height < 0 && header.height != INT32_MIN ? -header.height : header.height;
}

int16_t bmp_header_check(const BmpHeader& header)
{
    // The magnitude is tested, so a stored height of -100 passes as 100, while 0 and INT32_MIN
    // both fail the test for less than 1.
    const int32_t height = bmp_picture_height(header);
    if (header.magic[0] != 'B' || header.magic[1] != 'M' || header.width < 1 || height < 1 ||
        header.width > kRasterLargestSide || height > kRasterLargestSide)
        return kAlertBmpBadHeader;
    // Reached only with a valid signature and valid sides, so this message means a BMP of a kind
    // that is not converted.
    if (header.planes != 1 || (header.bits != 4 && header.bits != 8 && header.bits != 24) ||
        header.compression != 0)
        return kAlertBmpUnsupported;
    return 0;
}

int32_t bmp_row_bytes(int32_t width, int32_t bits)
{
    // Any depth other than 4 or 8 is taken as 24 bits. With a width of at most 32767 the largest
    // row is 98301 bytes before rounding.
    int32_t bytes = 0;
    if (bits == 4)
        bytes = (width + 1) / 2;
    else if (bits == 8)
        bytes = width;
    else
        bytes = width * 3;
    // Rounds up to a multiple of 4: a 24-bit row of 5 pixels is 15 bytes and becomes 16, a 4-bit
    // row of 5 pixels is 3 bytes and becomes 4.
    return (bytes + 3) & ~3;
}

double bmp_resolution_from_ppm(int32_t pixels_per_metre)
{
    // 2835 per metre gives about 72.009 per inch, so a value that went through a file is not
    // exactly the one that was written.
    return double(pixels_per_metre) * 0.01 * 2.54;
}

int32_t bmp_ppm_from_resolution(double pixels_per_inch)
{
    // 72 / 2.54 x 100 is about 2834.6, which rounds to 2835.
    return raster_round_half_up(pixels_per_inch * (1.0 / 2.54) * 100.0, INT32_MAX);
}

BmpHeader bmp_header_for_write(int32_t width, int32_t height, double pixels_per_inch)
{
    BmpHeader header;
    // Unsigned on purpose: at 32767 x 32767 the padded rows take 98304 x 32767 = 3221127168 bytes,
    // too many for int32_t but within uint32_t.
    const uint32_t image_size = uint32_t(bmp_row_bytes(width, 24)) * uint32_t(height);
    header.file_size = image_size + uint32_t(kBmpHeaderSize);
    header.data_offset = uint32_t(kBmpHeaderSize);
    header.info_size = uint32_t(kBmpInfoHeaderSize);
    header.width = width;
    // Stored positive, which declares the rows bottom row first; the rows must be written in that
    // order.
    header.height = height;
    header.planes = 1;
    header.bits = 24;
    header.image_size = image_size;
    header.x_pixels_per_metre = bmp_ppm_from_resolution(pixels_per_inch);
    header.y_pixels_per_metre = header.x_pixels_per_metre;
    return header;
}

// ---- PCX ----

PcxHeader pcx_header_parse(const uint8_t* bytes)
{
    PcxHeader header;
    header.manufacturer = bytes[0];
    header.version = bytes[1];
    header.encoding = bytes[2];
    header.bits_per_pixel = bytes[3];
    header.xmin = load_le16(bytes + 4);
    header.ymin = load_le16(bytes + 6);
    header.xmax = load_le16(bytes + 8);
    header.ymax = load_le16(bytes + 10);
    header.hdpi = load_le16(bytes + 12);
    header.vdpi = load_le16(bytes + 14);
    std::memcpy(header.palette, bytes + 16, sizeof header.palette);
    header.reserved = bytes[64];
    header.planes = bytes[65];
    header.bytes_per_line = load_le16(bytes + 66);
    header.palette_info = load_le16(bytes + 68);
    header.screen_width = load_le16(bytes + 70);
    header.screen_height = load_le16(bytes + 72);
    return header;
}

void pcx_header_store(const PcxHeader& header, uint8_t* bytes)
{
    // Bytes 74 to 127 belong to no field, so they are cleared here.
    std::memset(bytes, 0, size_t(kPcxHeaderSize));
    bytes[0] = header.manufacturer;
    bytes[1] = header.version;
    bytes[2] = header.encoding;
    bytes[3] = header.bits_per_pixel;
    store_le16(bytes + 4, header.xmin);
    store_le16(bytes + 6, header.ymin);
    store_le16(bytes + 8, header.xmax);
    store_le16(bytes + 10, header.ymax);
    store_le16(bytes + 12, header.hdpi);
    store_le16(bytes + 14, header.vdpi);
    std::memcpy(bytes + 16, header.palette, sizeof header.palette);
    bytes[64] = header.reserved;
    bytes[65] = header.planes;
    store_le16(bytes + 66, header.bytes_per_line);
    store_le16(bytes + 68, header.palette_info);
    store_le16(bytes + 70, header.screen_width);
    store_le16(bytes + 72, header.screen_height);
}

int16_t pcx_header_check(const PcxHeader& header)
{
    // The corners must be in order before the sides are computed, which makes both sides at least
    // 1. The limits on bits and planes also bound a row, at most 65535 x 8 bytes.
    if (header.manufacturer != kPcxManufacturer || header.xmin > header.xmax || header.ymin > header.ymax ||
        header.bits_per_pixel == 0 || header.bits_per_pixel > 32 || header.planes == 0 || header.planes > 8)
        return kAlertPcxBadHeader;
    // Both corners are inclusive: xmin 0 and xmax 639 give 640 columns. The widest range, 0 to
    // 65535, gives 65536 and is refused below.
    const int32_t width = int32_t(header.xmax) - header.xmin + 1;
    const int32_t height = int32_t(header.ymax) - header.ymin + 1;
    if (width > kRasterLargestSide || height > kRasterLargestSide)
        return kAlertPcxBadHeader;
    // Each plane's line must hold the row's pixels.
    if (int64_t(header.bytes_per_line) * 8 < int64_t(width) * header.bits_per_pixel)
        return kAlertPcxBadHeader;
    return 0;
}

bool pcx_layout_converted(const PcxHeader& header)
{
    // For the combinations below 8 bits per plane, bits times planes is at most 4, so their colour
    // indices stay within the header's 16 triples.
    switch (header.bits_per_pixel) {
    case 1:
        return header.planes == 1 || header.planes == 3 || header.planes == 4;
    case 2:
        return header.planes == 1;
    case 8:
        return header.planes == 1 || header.planes == 3;
    default:
        return false;
    }
}

PcxHeader pcx_header_for_write(int32_t width, int32_t height, double pixels_per_inch)
{
    PcxHeader header;
    // The minimum corner stays 0, so the inclusive maximum is the side less one.
    header.xmax = uint16_t(width - 1);
    header.ymax = uint16_t(height - 1);
    header.hdpi = uint16_t(raster_round_half_up(pixels_per_inch, 0xFFFF));
    header.vdpi = header.hdpi;
    // Rounded up to an even count: 5 columns give 6 bytes a plane, 6 give 6.
    header.bytes_per_line = uint16_t((width + 1) & ~1);
    return header;
}

int32_t pcx_encode_row(const uint32_t* pixels, int32_t width, int32_t bytes_per_line, uint8_t* out)
{
    // The planes are laid out in the second half of `out` and coded into its
    // first half: a run read from position i of the planes has been coded
    // into at most 2 i bytes, which never reaches the planes not yet read.
    const int32_t total = bytes_per_line * 3;
    uint8_t* planes = out + total;
    for (int32_t plane = 0; plane < 3; ++plane) {
        uint8_t* line = planes + plane * bytes_per_line;
        // Shifts of 16, 8 and 0 pick red, green and blue; the pixel's top byte is dropped.
        const int shift = 16 - plane * 8;
        for (int32_t x = 0; x < width; ++x)
            line[x] = uint8_t(pixels[x] >> shift);
        // Needs bytes_per_line to be at least the width, or the length would turn into a huge
        // unsigned number.
        std::memset(line + width, 0, size_t(bytes_per_line - width));
    }
    const uint8_t* at = planes;
    const uint8_t* const end = planes + total;
    uint8_t* coded = out;
    // The three planes are coded as one sequence, so a run may cross from one plane to the next: a
    // white row of 10 columns is 30 bytes of 255 and becomes the single pair 222, 255.
    while (at < end) {
        const uint8_t value = *at;
        // 63 is the longest run because 192 + 63 is 255, the largest code byte. The distance to
        // the end keeps the reads inside the planes.
        const int32_t limit = int32_t(std::min<ptrdiff_t>(63, end - at));
        int32_t n = 1;
        // Equal bytes eight at a time while eight are left within the run's limit.
        const uint64_t spread = value * 0x0101010101010101ull;
        while (n + 8 <= limit) {
            uint64_t word;
            std::memcpy(&word, at + n, sizeof word);
            // Equal bytes turn to zero, so the lowest set bit lies in the first byte that differs.
            // If three bytes match, there are 24 to 31 trailing zeros, and shifting by 3 gives 3.
            const uint64_t differ = word ^ spread;
            if (differ != 0) {
                n += std::countr_zero(differ) >> 3; // little-endian: the first byte that differs
                goto counted;
            }
            n += 8;
        }
        // Compares what is too short for a whole word. In a full run, n goes from 1 to 57 in words
        // and the last six bytes are compared here.
        while (n < limit && at[n] == value)
            ++n;
    counted:
        // A single byte below 64 stands for itself; anything else is a pair.
        const bool itself = n == 1 && value < 64;
        // Both bytes are stored either way and only the advance differs, so the next code
        // overwrites the second byte of a literal. A value of 192 or more must be a pair, since a
        // lone 200 would read back as a run of 8.
        coded[0] = itself ? value : uint8_t(192 + n);
        coded[1] = value;
        coded += itself ? 1 : 2;
        at += n;
    }
    const int32_t written = int32_t(coded - out);
    return written;
}

int32_t pcx_decode_row(const uint8_t* in, int32_t in_size, uint8_t* row, int32_t row_size, bool* complete)
{
    int32_t used = 0;
    int32_t filled = 0;
    while (filled < row_size && used < in_size) {
        const uint8_t code = in[used];
        if (code < 192) {
            row[filled++] = code;
            ++used;
            continue;
        }
        // The code byte is left unconsumed, and the row counts as incomplete.
        if (used + 1 >= in_size)
            break; // the run's value is not here
        const uint8_t value = in[used + 1];
        used += 2;
        // A run longer than the row's rest is cut and its surplus dropped, not carried into the
        // next row: code 255 with 10 bytes left fills 10. Code 192 fills nothing but still
        // consumes its two bytes.
        const int32_t n = std::min<int32_t>(code - 192, row_size - filled);
        std::memset(row + filled, value, size_t(n));
        filled += n;
    }
    *complete = filled == row_size;
    if (filled < row_size)
        std::memset(row + filled, 0, size_t(row_size - filled));
    return used;
}

// ---- Targa ----

TargaHeader targa_header_parse(const uint8_t* bytes)
{
    TargaHeader header;
    header.id_length = bytes[0];
    header.color_map_type = bytes[1];
    header.image_type = bytes[2];
    // The 16-bit fields at offsets 3 and 5 are not aligned, another reason to load by offset.
    header.first_entry = load_le16(bytes + 3);
    header.map_length = load_le16(bytes + 5);
    header.entry_size = bytes[7];
    header.x_origin = load_le16(bytes + 8);
    header.y_origin = load_le16(bytes + 10);
    header.width = load_le16(bytes + 12);
    header.height = load_le16(bytes + 14);
    header.depth = bytes[16];
    header.descriptor = bytes[17];
    return header;
}

void targa_header_store(const TargaHeader& header, uint8_t* bytes)
{
    bytes[0] = header.id_length;
    bytes[1] = header.color_map_type;
    bytes[2] = header.image_type;
    store_le16(bytes + 3, header.first_entry);
    store_le16(bytes + 5, header.map_length);
    bytes[7] = header.entry_size;
    store_le16(bytes + 8, header.x_origin);
    store_le16(bytes + 10, header.y_origin);
    store_le16(bytes + 12, header.width);
    store_le16(bytes + 14, header.height);
    bytes[16] = header.depth;
    bytes[17] = header.descriptor;
}

int16_t targa_header_check(const TargaHeader& header)
{
    if (header.image_type > 11 || header.width < 1 || header.height < 1 ||
        header.map_length > kTargaMaxMapLength || header.entry_size > 32 ||
        header.width > kRasterLargestSide || header.height > kRasterLargestSide)
        return kAlertTargaBadHeader;
    // Rounded up to whole bytes: 15 bits take 2, 24 take 3. A depth of 0 gives 0 and fails in
    // every case below.
    const int32_t pixel_bytes = (header.depth + 7) / 8;
    const int32_t entry_bytes = (header.entry_size + 7) / 8;
    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3, so each pair shares its test.
    switch (header.image_type) {
    case 1:
    case 9:
        // Indices of 1 or 2 bytes into a map of 2, 3 or 4-byte entries.
        if (header.color_map_type == 0 || (pixel_bytes != 1 && pixel_bytes != 2) || entry_bytes < 2)
            return kAlertTargaBadHeader;
        return 0;
    case 2:
    case 10:
        return pixel_bytes >= 2 && pixel_bytes <= 4 ? 0 : kAlertTargaBadHeader;
    case 3:
    case 11:
        return pixel_bytes == 1 ? 0 : kAlertTargaBadHeader;
    // Takes type 0 and types 4 to 8, which the limit of 11 above lets through.
    default:
        return kAlertTargaBadHeader;
    }
}

TargaHeader targa_header_for_write(int32_t width, int32_t height, int32_t id_length)
{
    // The defaults supply type 2, 24 bits and a descriptor of 0, which declares rows stored left
    // to right, bottom row first.
    TargaHeader header;
    header.id_length = uint8_t(id_length);
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    return header;
}
