// fileio/tiff_writer.h: writing documents as uncompressed little-endian
// TIFF files, RGB or CMYK, with the first user mask as an alpha sample when
// asked. tiff_write_document is declared in image_formats.h.
//
// Layout (n samples, S strips): header at 0, 14 entries from 10 (with
// alpha, ExtraSamples 2, unassociated alpha, in place of NewSubfileType),
// next directory 0 at 178, resolutions at 182 and 190, BitsPerSample at 198, the
// strip offsets at C = 198 + 2n, the strip byte counts at C + 4S, the pixel
// data from C + 6S. A strip holds at most 32,000 bytes, or one row. When a
// strip is larger than 65,535 bytes the counts are written as LONGs (the
// pixel data then starts at C + 8S), so that no count is cut short.
// User-interface thread only.
#pragma once
#include <cstdint>

struct TiffWriteState {
    bool cmyk = false;
    bool alpha = false;
    int32_t width = 0;
    int32_t row_bytes = 0;   // width x samples
    int32_t strip_bytes = 0; // a full strip
    int32_t strip_left = 0;
    int32_t strip_index = 0;
    uint32_t next_strip_offset = 0;
    uint32_t* strip_offsets = nullptr;
    uint32_t* strip_counts = nullptr; // written as SHORTs, or LONGs when long_counts
    bool long_counts = false;
    uint8_t* row = nullptr;
    uint32_t* cmyk_words = nullptr; // grows only
    int32_t cmyk_capacity = 0;
    void* cmyk_plugin = nullptr;
};

// 1 RGB, 0 CMYK: the last answer, preselected next time.
extern int16_t g_tiff_rgb_choice;

// Pixels (top byte, red, green, blue) to the bytes C, M, Y, K per pixel,
// each followed with alpha by 255 - the pixel's top byte. Through the colour
// plug-in or the separation tables when available, else C = 255 - R,
// M = 255 - G, Y = 255 - B, K = min(C, M, Y), then C, M and Y less K.
void tiff_rgb_row_to_cmyk(TiffWriteState* state, const uint32_t* pixels, uint8_t* out, int32_t count,
                          bool with_alpha);

// Strip geometry of a write: rows per strip, strips and the offset of the
// strip tables and of the pixel data.
struct TiffWriteLayout {
    int32_t samples = 3;
    int32_t rows_per_strip = 1;
    int32_t strips = 1;
    int32_t strip_bytes = 0;
    bool long_counts = false;
    bool alpha = false;            // ExtraSamples (2, unassociated) in place of NewSubfileType
    uint32_t offsets_value_at = 0; // StripOffsets' value field
    uint32_t counts_value_at = 0;  // StripByteCounts' value field
    uint32_t offsets_at = 0;       // C
    uint32_t counts_at = 0;        // C + 4S
    uint32_t data_at = 0;
};
TiffWriteLayout tiff_write_layout(int32_t width, int32_t height, bool cmyk, bool alpha);
