// fileio/tiff_reader.h: reading TIFF pictures into documents.
//
// Accepted: either byte order; grey (1, 2, 4, 6 or 8 bits, the levels
// spread over 0 to 255), palette (1, 2, 4 or 8 bits), RGB and CMYK (8
// bits), with an extra (alpha) sample for RGB and CMYK, unassociated or
// associated (premultiplied: the colours are divided by it); chunky or
// separate planes; strips uncompressed, modified Huffman (2), LZW (5, with
// or without horizontal differencing, strips of any size), PackBits
// (32773) or ThunderScan (32809). Tiles, other compressions and other bit
// depths are refused with their own messages. tiff_read_document and tiff_probe are
// declared in image_formats.h; the functions below are the reader's own.
// User-interface thread only: one read runs at a time.
#pragma once
#include <cstdint>

#include "fileio/ccitt_runs.h"
#include "toolkit/buffered_file.h"

// Compression values.
enum : int32_t {
    kTiffNoCompression = 1,
    kTiffCcittHuffman = 2,
    kTiffLzw = 5,
    kTiffPackBits = 32773,
    kTiffThunderScan = 32809,
    kTiffNextCompression = 32865, // refused with its own message
};

// The room the decoder's buffer has past the decoded strip.
constexpr int32_t kTiffStripSlack = 2000;
// The LZW table: 4096 codes, each a string of the decoded strip itself.
constexpr int32_t kTiffLzwCodes = 4096;

struct TiffLzwEntry {
    int32_t length = 0;
    int32_t offset = 0; // into the decoded strip
};

// The code table of the LZW decoder.
struct TiffLzwTables {
    TiffLzwEntry codes[kTiffLzwCodes];
};

// A file stream per plane (separate planes use three).
constexpr int32_t kTiffMaxPlanes = 3;

struct TiffReadState {
    // Tag values.
    int32_t width = 0;
    int32_t length = 0;
    int32_t bits = 1;
    int32_t samples = 1;
    int32_t compression = 1;
    int32_t photometric = 0;
    bool predictor = false; // LZW with Predictor 2
    bool planar = false;    // PlanarConfiguration 2
    float resolution = 0;
    bool centimetres = false;
    uint32_t color_map[256] = {}; // palette pixels; for grey, the scaled levels as pixels
    // Derived flags.
    bool color = false;
    bool extra_sample = false;
    bool associated_alpha = false; // ExtraSamples 1: colours premultiplied by the alpha
    bool white_is_zero = false;
    bool palette = false;
    bool swap = false; // big-endian file
    // Geometry.
    int32_t plane_row_bytes = 0; // (width x bits + 7) / 8
    int32_t rows_per_strip = 0;
    int32_t strips_per_plane = 0;
    int32_t planes = 1;
    uint32_t* strip_offsets[kTiffMaxPlanes] = {};
    int32_t strip_cursor = 0; // the next table entry of every plane
    int32_t strip_index = -1;
    int32_t strip_rows = 0;
    int32_t strip_rows_taken = 0;
    int32_t largest_strip = 0;
    int32_t single_strip_size = 0; // the one strip's size when the image has one strip
    int32_t file_length = 0;
    // Buffers.
    BufferedFile streams[kTiffMaxPlanes];
    uint8_t* row[kTiffMaxPlanes] = {};
    uint8_t* compressed[kTiffMaxPlanes] = {};
    int32_t compressed_size = 0; // capacity of each compressed-strip buffer
    uint8_t* decoded[kTiffMaxPlanes] = {};
    uint8_t* decoded_cursor[kTiffMaxPlanes] = {};
    uint8_t* decoded_end[kTiffMaxPlanes] = {}; // rows past it are zeros
    int32_t decoded_size = 0; // P, the decoded strip size, or less when no strip can decode to P
    uint32_t* pixels = nullptr;
    uint8_t scale[256] = {};
    TiffLzwTables* lzw = nullptr;
    T4BitReader bits_in[kTiffMaxPlanes]; // compressions 2, 32773 and 32809
    bool past_last_strip = false;
    // Pixel fill.
    uint8_t fill = 255;
    uint32_t top_mask = 0xFF000000u;
    // Colour services.
    bool tables_loaded_here = false;
    bool tables_ready = false;
    void* cmyk_plugin = nullptr;
    bool decode_error = false;
};

// Bytes of one row of all samples the conversion takes (n).
int32_t tiff_row_bytes(const TiffReadState* state);

// Decodes the next row into `destination` (width pixels); with a null
// destination the row is only passed over. Rows past the last strip are
// white; after a decode error every row is white (0x00FFFFFF) and the
// state's decode_error stays set.
void tiff_decode_row(TiffReadState* state, uint32_t* destination);

// CMYK quadruples to pixels (top byte from `top_mask`, red, green, blue);
// `source` may be the destination's own bytes. Through the separation
// tables when they are loaded, else red = 255 - min(255, C + K), likewise
// green from M and blue from Y.
void tiff_cmyk_row_to_rgb(const uint8_t* source, uint32_t* destination, int32_t count, uint32_t top_mask);

// Decodes one LZW strip of `size` bytes into `destination`, whose capacity
// is the decoded strip size plus kTiffStripSlack (the decoder may store up
// to 16 bytes past what it decodes, within that slack). False when a code
// is beyond the next free code, a code would pass 4095, the end code is
// missing, or the output comes within 1000 bytes of the capacity.
// *decoded gets the bytes written.
bool tiff_lzw_decode_strip(TiffLzwTables* tables, const uint8_t* source, int32_t size, uint8_t* destination,
                           int32_t capacity, int32_t* decoded);
// The most bytes an LZW strip of `size` bytes can decode to: what bounds
// the decoded-strip buffer of a strip that claims more rows than its bytes
// can hold.
int64_t tiff_lzw_most_output(int64_t size);

// One PackBits row of n bytes from the reader's bytes; false (the reader is
// left empty) when the row would need more bytes than are left.
bool tiff_packbits_row(T4BitReader* reader, uint8_t* destination, int32_t n);
// One 4-bit ThunderScan row of `width` pixels, two to a byte, high nibble
// first; false when the bytes run out before the row is full.
bool tiff_thunderscan_row(T4BitReader* reader, uint8_t* destination, int32_t width);
// One modified Huffman row of `width` pixels into n bytes (black runs are
// 1 bits), starting on a byte boundary; runs are cut at the width. The row
// ends early, white, when the reader runs out within it; false when no bit
// is left for the row at all.
bool tiff_ccitt_decode_row(T4BitReader* reader, uint8_t* destination, int32_t n, int32_t width);

// The chosen colour plug-in when it converts CMYK, else null (and the
// separation conversions are left to their tables).
void* tiff_find_cmyk_plugin();
