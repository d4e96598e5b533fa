// fileio/bmp_pcx_targa.h: the layouts and row codecs of the three simple
// little-endian raster formats, BMP (bitmap files of 4, 8 or 24 bits, not
// compressed), PCX (run-length rows of planes) and Targa (true-colour,
// colour-mapped or grey, raw or run-length).
//
// The readers, writers and probes the open and save routing calls are
// declared in image_formats.h; this header holds what they share with the
// tests, the fuzz targets and the benchmark: the fixed headers as records
// (parsed from and stored to their exact byte layouts), the checks the
// readers make of them, and the row codecs.
// Every function here is pure: no state outside its arguments.
#pragma once
#include <cstdint>

// File types and the creator the writers record.
constexpr uint32_t kBmpFileType = 0x424D5020;       // 'BMP '
constexpr uint32_t kPcxFileType = 0x50435820;       // 'PCX '
constexpr uint32_t kTargaFileType = 0x54504943;     // 'TPIC'
constexpr uint32_t kRasterFileCreator = 0x51575637; // 'QWV7'

// Messages of string list 1 of these formats; the readers also show 11
// (no memory), 17 (a damaged BMP) and 73 (no document) of doc_reader.h and
// doc_writer.h, the writers 20 (the file could not be written).
constexpr int16_t kAlertRasterEmptyImage = 43;
constexpr int16_t kAlertBmpBadHeader = 144;
constexpr int16_t kAlertPcxBadHeader = 145;
constexpr int16_t kAlertTargaBadHeader = 146;
constexpr int16_t kAlertBmpUnsupported = 147;

// Progress titles (string list 1): reading and writing.
constexpr int16_t kBmpReadTitle = 113;
constexpr int16_t kPcxReadTitle = 114;
constexpr int16_t kTargaReadTitle = 115;
constexpr int16_t kBmpWriteTitle = 136;
constexpr int16_t kPcxWriteTitle = 137;
constexpr int16_t kTargaWriteTitle = 138;

// ---- BMP ----
constexpr int32_t kBmpFileHeaderSize = 14;
constexpr int32_t kBmpInfoHeaderSize = 40;
constexpr int32_t kBmpHeaderSize = kBmpFileHeaderSize + kBmpInfoHeaderSize; // 54
constexpr int32_t kBmpColorTableEntries = 256;

// The 14-byte file header then the 40-byte information header.
struct BmpHeader {
    uint8_t magic[2] = {'B', 'M'};  // 0
    uint32_t file_size = 0;         // 2
    uint32_t reserved = 0;          // 6
    uint32_t data_offset = 0;       // 10: offset of the pixel data
    uint32_t info_size = 0;         // 14: the colour table follows the information header
    int32_t width = 0;              // 18
    int32_t height = 0;             // 22: rows stored bottom-up; negative: top-down
    uint16_t planes = 0;            // 26
    uint16_t bits = 0;              // 28
    uint32_t compression = 0;       // 30
    uint32_t image_size = 0;        // 34
    int32_t x_pixels_per_metre = 0; // 38
    int32_t y_pixels_per_metre = 0; // 42
    uint32_t colors_used = 0;       // 46
    uint32_t colors_important = 0;  // 50
    friend bool operator==(const BmpHeader&, const BmpHeader&) = default;
};

BmpHeader bmp_header_parse(const uint8_t* bytes); // kBmpHeaderSize bytes
void bmp_header_store(const BmpHeader& header, uint8_t* bytes);
// A negative height stores the rows top row first; the picture's height
// is its size either way.
bool bmp_top_down(const BmpHeader& header);
int32_t bmp_picture_height(const BmpHeader& header);
// 0 when the reader converts the file; else the message: 144 (not "BM",
// a side below 1 or above 32767), 147 (planes not 1, depth not 4, 8 or 24,
// compression not 0).
int16_t bmp_header_check(const BmpHeader& header);
// Bytes of a stored row: a multiple of 4.
int32_t bmp_row_bytes(int32_t width, int32_t bits);
// Pixels per metre to pixels per inch (x 0.01 x 2.54) and back (rounded
// half up: 72 gives 2835).
double bmp_resolution_from_ppm(int32_t pixels_per_metre);
int32_t bmp_ppm_from_resolution(double pixels_per_inch);
// The header the writer puts before 24-bit rows of the given size.
BmpHeader bmp_header_for_write(int32_t width, int32_t height, double pixels_per_inch);

// ---- PCX ----
constexpr int32_t kPcxHeaderSize = 128;
constexpr uint8_t kPcxManufacturer = 10;
constexpr uint8_t kPcxPaletteMarker = 12;   // before a 256-colour palette at the end
constexpr int32_t kPcxEndPaletteSize = 769; // the marker and 256 RGB triples

struct PcxHeader {
    uint8_t manufacturer = kPcxManufacturer;         // 0
    uint8_t version = 5;                             // 1
    uint8_t encoding = 1;                            // 2
    uint8_t bits_per_pixel = 8;                      // 3: per plane
    uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0; // 4, 6, 8, 10
    uint16_t hdpi = 0, vdpi = 0;                     // 12, 14
    uint8_t palette[48] = {};                        // 16: 16 RGB triples
    uint8_t reserved = 0;                            // 64
    uint8_t planes = 3;                              // 65
    uint16_t bytes_per_line = 0;                     // 66: per plane
    uint16_t palette_info = 1;                       // 68
    uint16_t screen_width = 640;                     // 70
    uint16_t screen_height = 480;                    // 72
    // 74: 54 zero bytes
    friend bool operator==(const PcxHeader&, const PcxHeader&) = default;
};

PcxHeader pcx_header_parse(const uint8_t* bytes); // kPcxHeaderSize bytes
void pcx_header_store(const PcxHeader& header, uint8_t* bytes);
// 0 or message 145: manufacturer not 10, xmin > xmax, ymin > ymax, bits 0
// or above 32, planes 0 or above 8, or bytes per line too few for the width.
int16_t pcx_header_check(const PcxHeader& header);
// True for the bit and plane combinations the reader converts: 1 bit in
// 1, 3 or 4 planes; 2 bits in 1 plane; 8 bits in 1 or 3 planes. The others
// are refused with 145.
bool pcx_layout_converted(const PcxHeader& header);
// The header the writer puts before 8-bit, 3-plane rows.
PcxHeader pcx_header_for_write(int32_t width, int32_t height, double pixels_per_inch);

// The writer's row: the pixels (0x??RRGGBB) split into a red, a green and a
// blue plane of `bytes_per_line` bytes each (a zero byte pads a plane past
// the width), coded as one sequence: a run of two or more equal bytes as
// pairs (192 + n, value), n at most 63; a single byte below 64 as itself;
// any other single byte as (193, value). `out` holds at least
// pcx_encoded_row_capacity(bytes_per_line) bytes. Returns the bytes written.
int32_t pcx_encode_row(const uint32_t* pixels, int32_t width, int32_t bytes_per_line, uint8_t* out);
constexpr int32_t pcx_encoded_row_capacity(int32_t bytes_per_line)
{
    return bytes_per_line * 3 * 2;
}

// Decodes one row of `row_size` bytes (planes x bytes per line) from
// `in` (`in_size` bytes): a byte of 192 or more repeats the next byte
// (byte - 192) times, any other byte is itself; a run goes on across the
// planes but stops at the row's end. Returns the coded bytes consumed;
// *complete is false when the input ended before the row was full (the
// rest of the row is zero).
int32_t pcx_decode_row(const uint8_t* in, int32_t in_size, uint8_t* row, int32_t row_size, bool* complete);

// ---- Targa ----
constexpr int32_t kTargaHeaderSize = 18;
constexpr int32_t kTargaMaxMapLength = 2048; // accepted by the header check
constexpr int32_t kTargaMapEntriesUsed = 1024;
constexpr uint8_t kTargaRightToLeft = 0x10; // descriptor bit 4
constexpr uint8_t kTargaTopToBottom = 0x20; // descriptor bit 5

struct TargaHeader {
    uint8_t id_length = 0;               // 0
    uint8_t color_map_type = 0;          // 1
    uint8_t image_type = 2;              // 2: 1, 9 colour-mapped; 2, 10 true colour; 3, 11 grey
    uint16_t first_entry = 0;            // 3
    uint16_t map_length = 0;             // 5
    uint8_t entry_size = 0;              // 7: bits
    uint16_t x_origin = 0, y_origin = 0; // 8, 10
    uint16_t width = 0, height = 0;      // 12, 14
    uint8_t depth = 24;                  // 16: bits per pixel
    uint8_t descriptor = 0;              // 17
    friend bool operator==(const TargaHeader&, const TargaHeader&) = default;
};

TargaHeader targa_header_parse(const uint8_t* bytes); // kTargaHeaderSize bytes
void targa_header_store(const TargaHeader& header, uint8_t* bytes);
// 0 or message 146: image type above 11 or not converted (0, 4 to 8),
// a side below 1, map length above 2048, entry size above 32, or a pixel
// depth or map entry size the reader does not convert.
int16_t targa_header_check(const TargaHeader& header);
// The header the writer puts before 24-bit bottom-up rows; the ID is the
// first `id_length` characters of the document's name.
TargaHeader targa_header_for_write(int32_t width, int32_t height, int32_t id_length);

// One colour-map entry or true-colour value of 2 bytes (x RRRRR GGGGG
// BBBBB, each channel shifted left by 3) as 0x00RRGGBB.
constexpr uint32_t targa_rgb_from_555(uint16_t value)
{
    return (uint32_t((value >> 10) & 31) << 19) | (uint32_t((value >> 5) & 31) << 11) |
           (uint32_t(value & 31) << 3);
}
