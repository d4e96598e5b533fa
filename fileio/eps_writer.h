// fileio/eps_writer.h: saving the picture as colour separations: a main EPS
// file (32-byte binary header, PostScript text, an optional composite image
// and a TIFF preview) and one EPS file a plate beside it (black, yellow,
// magenta, cyan; six plates when a colour plug-in offers hexachrome).
//
// Every file of the set is written to a temporary file beside its target and
// renamed over it only when all of them are complete; a failed or cancelled
// save leaves the old files as they were. The PostScript lines are items of
// string list 5; image data pass row by row from the compositor through the
// resampler into the streams. User-interface thread only; one save at a time.
#pragma once
#include <cstdint>

struct DocumentRecord;
class EpsStream;

// Results of write_eps_dcs_file, as the save routing takes them.
constexpr int16_t kEpsWritten = 0;
constexpr int16_t kEpsFailed = 1;    // the user was told
constexpr int16_t kEpsCancelled = 3; // Cancel in dialog 79: nothing written

// Writes the main file where the picture is saved (its folder and name)
// and the plate files beside it. Dialog 79 runs first when `interactive`
// and the options ask for it.
int16_t write_eps_dcs_file(DocumentRecord* picture, bool interactive);

// The sizes a save derives from the picture: the page in points (the
// picture at 72 / resolution, rounded), the composite image (the picture
// scaled by at most 1, truncated) and the TIFF preview (the page, reduced to
// about 512,000 bytes of 4-byte pixels).
struct EpsLayout {
    double scale = 1.0; // points per pixel
    int32_t page_width = 0, page_height = 0;
    int32_t composite_width = 0, composite_height = 0;
    int32_t preview_width = 0, preview_height = 0;
};
EpsLayout eps_layout(int32_t width, int32_t height, double resolution);

// The 32-byte header: C5 D0 D3 C6, the PostScript at 32 and its length, no
// metafile, the preview's offset and length (little-endian), no checksum.
constexpr int32_t kEpsHeaderSize = 32;
void eps_store_header(uint8_t out[kEpsHeaderSize], uint32_t postscript_length, uint32_t preview_offset,
                      uint32_t preview_length);

// The TIFF preview of width x height RGB pixels: its strips and the bytes
// before them. Rows per strip = 12000 / (width x 3), at least 1.
struct EpsPreviewLayout {
    int32_t rows_per_strip = 0, strips = 0;
    int32_t data_offset = 0; // 152 + 6 x strips: where the first strip starts
    int64_t total = 0;       // the whole preview's bytes
};
EpsPreviewLayout eps_preview_layout(int32_t width, int32_t height);
// The preview's directory, bits per sample and strip tables (layout.data_offset
// bytes) into `out`, with every offset and count in place.
void eps_store_preview_head(uint8_t* out, int32_t width, int32_t height, const EpsPreviewLayout& layout);

// A plate's file name: the main file's counted name with its last 4
// characters (its ".eps") replaced by the counted suffix, or the suffix
// appended when the name has no 3-letter extension; the stem is cut so that
// the result fits 255 bytes. `out` holds 256 bytes.
void eps_plate_name(const uint8_t* main_name, const uint8_t* suffix, uint8_t* out);

// The text of string list 5 item `item` as a C string (empty when missing).
const char* postscript_string(int16_t item);

// Appends the text and "\n" (cut so that both fit 1024 bytes) to the streams
// that `target` names: 0 the main file, 1 to 6 one plate (black, magenta,
// yellow, cyan, hexachrome 5 and 6), 7 every plate (the main file while the
// composite is written), 8 the main file and every plate. While the composite
// section is written every line goes to the main file. Outside a save: nothing.
void eps_write_line(const char* text, int16_t target);
// The bytes as lines of at most 32 bytes, two upper-case hexadecimal digits
// a byte, each line ended by CR LF.
void eps_write_hex(EpsStream* stream, const uint8_t* bytes, int32_t count);

// One image section of `rows` x `columns` pixels resampled from the picture
// (picture_rows x picture_columns) and `width` x `height` points: into every
// plate (`plates`), or as the composite (grey or colour) into the main file.
// 0, or kEpsSectionFailed (out of memory) or kEpsSectionCancelled.
constexpr int16_t kEpsSectionFailed = 1;
constexpr int16_t kEpsSectionCancelled = 2;
int16_t eps_write_image_section(DocumentRecord* picture, int32_t rows, int32_t columns, int32_t picture_rows,
                                int32_t picture_columns, double width, double height, bool grey, bool plates);

// Pixels to grey bytes in place, (green x 59 + red x 30 + blue x 11) / 100:
// byte i of the buffer is pixel i's grey.
void eps_grey_row(uint32_t* pixels, int32_t count);
