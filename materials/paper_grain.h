// materials/paper_grain.h: the current paper and its grain buffer.
//
// A paper is a grey map in a paper library ('QWPG' 8-bit, 'QWFP' 32-bit
// resources). Loading converts it by the paper settings (scale, contrast,
// brightness, inversion) into the grain buffer, whose every row repeats its
// texture row cyclically up to the stride, so that a run of up to 240 values
// starting inside the paper reads without a wrap test. The brushes, the wet
// media and the effects read grain only through the lookups here.
// User-interface thread only; a load never runs while a stroke reads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "materials/grain_lookup.h"
#include "platform/okt_types.h"

// State ids the paper broadcasts to.
constexpr int kStatePaperBrightness = 250;
constexpr int kStatePaperColumns = 251;
constexpr int kStatePaperContrast = 252;
constexpr int kStatePaperDirectional = 253;
constexpr int kStatePaperInvert = 255;
constexpr int kStatePaperName = 256;
constexpr int kStatePaperPreview = 257;
constexpr int kStatePaperRows = 258;
constexpr int kStatePaperScale = 259;

// The resource header: 22 bytes, then the pixel rows.
struct PaperHeader {
    uint16_t kind = 2;
    uint16_t width = 0;
    uint16_t rows = 0;
    uint16_t zero = 0;
    uint16_t one = 1;
    uint32_t resolution = 0x480000; // 72.0
    uint32_t reserved = 0;
    uint32_t first_row = 22; // offset of the first pixel row
};
constexpr size_t kPaperHeaderSize = 22;

// The header of stored resource bytes. 'QWPG' papers keep their five 16-bit
// fields big-endian and their 32-bit fields little-endian; 'QWFP' papers are
// little-endian throughout.
PaperHeader read_paper_header(const uint8_t* bytes, bool big_endian_shorts);
void write_paper_header(const PaperHeader& header, uint8_t* bytes, bool big_endian_shorts);
// True when `size` bytes hold the header and every pixel row it names.
bool paper_resource_fits(const PaperHeader& header, size_t size, bool is_32bit);

// One stored grey value converted by the contrast and brightness (16.16):
// (((g - 128) x contrast >> 8) + brightness) >> 8, clamped to 0..255.
uint8_t convert_grain_value(int32_t grey, int32_t contrast, int32_t brightness);
// Bytes of a grain-buffer row: 300 up to a width of 60, else width + 240.
size_t grain_stride(size_t width);

struct CurrentPaper {
    int16_t library_file = -1; // the open paper library's resource file
    uint8_t library_name[64] = {};
    int16_t library_volume = 0;
    int32_t library_folder = 0;
    uint8_t paper_name[64] = {};
    uint8_t library_is_32bit = 0;
    int32_t scale = 0x10000;
    int32_t contrast = 0x10000;
    int32_t brightness = 0x8000;
    uint8_t inverted = 0;
    uint8_t directional = 0;
    int16_t rows = 0, width = 0;
    size_t stride = 0;
    int16_t offset_row = 0, offset_column = 0; // the texture's shift against the canvas
};
CurrentPaper& current_paper();
// The grain buffer (rows x stride bytes), or null before the first load.
const uint8_t* grain_buffer();

// ---- Loading

// Builds the grain buffer from the named paper of the open library with the
// current settings. On failure an alert (15 not found, 91 empty or damaged,
// 11 no memory) and false; the previous buffer then stays in use.
bool load_paper(const uint8_t* name);
// The grain buffer from a paper resource as stored (a detached handle, taken
// over), checked against its size first. The loading step of load_paper.
bool install_paper_resource(OktHandle resource, bool is_32bit);
// A stroke or an effect that reads the grain holds it while it runs; a load
// asked for meanwhile (a script token, a palette click in a modal loop) waits
// and runs when the last holder lets go, so no reader loses its buffer.
void hold_paper_grain();
void release_paper_grain();
// The settings back to their defaults, then load_paper; on success the name
// becomes the current paper's and its controls follow.
bool load_paper_with_defaults(const uint8_t* name);

// ---- Lookups

// `count` grain values of the texture row seen at canvas (row, column),
// continuing at column 0 past the last column. Writes nothing without a
// grain buffer or for a count of 0 or less.
void get_paper_grain_row(int16_t row, int16_t column, int16_t count, uint8_t* out);
// The same as 32-bit words g x 0x01010101.
void get_paper_grain_row32(int16_t row, int16_t column, int16_t count, uint32_t* out);
// paper_grain_value_at (materials/grain_lookup.h): one grain value.
// A pointer to `count` grain values seen at canvas (row, column), valid for
// that count without wrapping: into the buffer when the run fits its row's
// repeated tail, else copied into `scratch` (at least count bytes). Null
// without a grain buffer.
const uint8_t* paper_grain_run(int16_t row, int16_t column, int16_t count, uint8_t* scratch);

// ---- Settings

// Every byte b of the buffer becomes largest + smallest - b (over the paper's own values).
void invert_paper_grain();
void set_paper_inverted(bool inverted);
void set_directional_grain(bool directional);
bool directional_grain_option();
// Store the setting (16.16) and push it to its control; they do not reload.
void set_paper_scale(int32_t scale);
void set_paper_contrast(int32_t contrast);
void set_paper_brightness(int32_t brightness);
void refresh_paper_controls();
