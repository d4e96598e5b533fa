// fileio/jpeg_files.h: the JPEG images of the brush library (category icons,
// captured dabs, dab and stroke previews), read and written whole by path.
//
// Paths are full paths in the system set. Pixels are 32-bit words 0x00RRGGBB
// (red bits 16-23, green 8-15, blue 0-7), rows from the top, `width` words a
// row without padding; grey images are one byte a pixel the same way.
// A file is untrusted: sides beyond kJpegMaxSide or kJpegMaxPixels are
// refused before anything is allocated, and a damaged, cut-short or
// otherwise doubtful file (the decoder's warnings included) is refused whole,
// never half read. The writers code at quality 100, baseline, optimized
// Huffman tables, 72 dots per inch, three components; they write a temporary
// file beside the target and rename it over, so a failed write leaves the
// old file as it was.
// User-interface thread only (the alerts).
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The largest image taken or written: a side and the pixel count.
constexpr int32_t kJpegMaxSide = 8192;
constexpr int32_t kJpegMaxPixels = 16 * 1024 * 1024;

// Results of the readers.
enum JpegReadResult : int32_t {
    kJpegReadDone = 0,
    kJpegReadDamaged = 1,    // not a JPEG, damaged, cut short, or sides out of bounds
    kJpegReadNoFile = 2,     // the file cannot be opened or read
    kJpegReadColorSpace = 3, // components other than grey, RGB or YCbCr (CMYK, YCCK ...)
    kJpegReadNoMemory = 4,   // the pixels cannot be allocated
};

// The writers' results: 0 written, 3 failed.
constexpr int32_t kJpegWriteDone = 0;
constexpr int32_t kJpegWriteFailed = 3;

// Messages of string list 1 the functions show.
constexpr int16_t kJpegNoMemoryMessage = 11;
constexpr int16_t kJpegWriteMessage = 20;
constexpr int16_t kJpegColorSpaceMessage = 453;

// Reads `path` into a new block of width x height pixels (OktNewPtr; the
// caller frees it with OktDisposePtr). Grey files give red = green = blue;
// the top byte is always 0. Outputs are written only on success. A nonzero
// `flag` reports an unsupported colour space (message 453) and a failed
// allocation (message 11) in alerts; 0 reads silently (the selectors retry
// on their own).
[[nodiscard]] int32_t jpeg_read_file_image_2(const char* path, int32_t* width, int32_t* height,
                                             uint32_t** pixels, int32_t flag);

// Reads `path` into a new handle of width x height grey bytes (OktNewHandle;
// the caller disposes it). Colour pixels become (59 G + 30 R + 11 B) / 100.
// True on success, outputs written only then; message 453 for an unsupported
// colour space, 11 when the handle cannot be made; other failures are silent.
[[nodiscard]] bool jpeg_read_file_image(const char* path, int32_t* height, int32_t* width, OktHandle* handle);

// Writes a grey image as a JPEG file, each grey byte repeated into the three
// colour channels. 0, or 3 with message 20 when the file cannot be written
// (sides outside 1 to kJpegMaxSide or kJpegMaxPixels, no pixels, the coder
// failed or the disk refused).
[[nodiscard]] int32_t jpeg_write_grey_file(const char* path, int32_t width, int32_t height,
                                           const uint8_t* pixels);

// Writes 32-bit pixels (the top byte ignored) as a JPEG file; results as
// jpeg_write_grey_file.
[[nodiscard]] int32_t jpeg_write_pixels_file(const char* path, int32_t width, int32_t height,
                                             const uint32_t* pixels);
