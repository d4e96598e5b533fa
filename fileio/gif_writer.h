// fileio/gif_writer.h: saving the composited picture as a GIF file, and a
// movie as an animated GIF, with a palette of 2 to 256 colours, optional
// dithering, transparency and interlacing, and the writer's own LZW encoder.
//
// write_gif_file (image_formats.h) and write_animated_gif_file read their
// choices from the program's GIF export options (gif_options.h). Every save
// goes to a temporary file that replaces the old one only when all of it was
// written (doc_writer.h).
//
// The palette builders and gif_map_row are shared with the GIF previews, so
// that a preview shows exactly the indices a save writes. The encoder's
// state is process-wide: one GIF save runs at a time, on the user-interface
// thread only.
#pragma once
#include <cstdint>

#include "fileio/gif_options.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_types.h"

struct BufferedFile;
struct DocumentRecord;

// Mac file type and creator of GIF files.
constexpr uint32_t kGifFileType = 0x47494666;    // 'GIFf'
constexpr uint32_t kGifFileCreator = 0x51575637; // 'QWV7'

// Alerts of writing (message indexes of string list 1).
constexpr int16_t kAlertGifWriteNoMemory = 11;
constexpr int16_t kAlertGifWriteFailed = 20;      // the file could not be written whole
constexpr int16_t kAlertGifCannotWrite = 21;      // no I/O buffer, a header block failed
constexpr int16_t kAlertGifEmptyPicture = 43;     // width or height not above 0
constexpr int16_t kAlertGifStringTooLong = 411;   // the encoder met a string over 10,000 symbols
constexpr int16_t kAlertGifEncoderPoolFull = 412; // the encoder's string pool is used up
// Title of the writing progress report, the save prompt and the default
// file name of an animation (string list 1).
constexpr int16_t kStringGifWriting = 405;
constexpr int16_t kStringGifSavePrompt = 275;
constexpr int16_t kStringGifDefaultName = 6;

// Rooms of the writer's buffers: the index row keeps this many symbols
// before each row for the string carried over from the row before (the
// longest string the encoder stores), and the hash buckets.
constexpr int32_t kGifCarryOverSymbols = 10000;
constexpr int32_t kGifHashBuckets = 1029;

// Results of the writers.
enum : int16_t { kGifWritten = 0, kGifWriteFailed = 1, kGifWriteCancelled = 3 };

// Works on the front picture and its frame stack: asks for the file, runs
// the animated options dialog and writes one image per frame. Without a
// frame stack it says "not available" (result 1).
int16_t write_animated_gif_file();

// ---- palettes

// What a palette is built for.
struct GifPaletteChoice {
    bool transparency = false;                             // the last entry is the transparent colour
    uint32_t transparent_color = kGifGreyTransparentColor; // 0x00RRGGBB
    int16_t histogram_bits = kGifHistogramBits; // bits a channel of the histogram and inverse table
};

// The transparent colour of a palette: light grey with `grey`, else the
// secondary paint colour (0x00RRGGBB).
uint32_t gif_transparent_color(bool grey);

// The colour bits a save or a preview uses: with `use_color_set` and a
// colour set of at least 2 colours, the smallest bits from 1 up whose 2^bits
// holds its colours (8 from 256 colours up); a set of fewer colours is
// reduced by median cut to 256 colours (bits 8); otherwise `bits` (1 to 8;
// kGifColorSetBits without a usable set gives 8).
int16_t gif_color_bits(int16_t bits, bool use_color_set);

// Each builder makes a colour table of `count` entries (2 to 256) in *table
// and its inverse table with choice.histogram_bits a channel in *inverse
// (the caller frees both with OktDisposeHandle); 0, or -1 with nothing left
// allocated. With transparency, entry count - 1 is the transparent colour.
//
// Median cut over every composited row of the picture (progress 0 to 16384
// of the caller's report).
int16_t gif_palette_from_picture(DocumentRecord* picture, OktColorTableHandle* table, OktHandle* inverse,
                                 int16_t count, const GifPaletteChoice& choice);
// The current colour set's colours, black for the entries it does not fill.
int16_t gif_palette_from_color_set(OktColorTableHandle* table, OktHandle* inverse, int16_t count,
                                   const GifPaletteChoice& choice);
// Median cut of the shared histogram (the quantizer's histogram, gathered
// while several exports share one palette); the histogram is kept.
int16_t gif_palette_from_shared_histogram(OktColorTableHandle* table, OktHandle* inverse, int16_t count,
                                          const GifPaletteChoice& choice);
// The palette a save or preview takes: the colour set's with `from_color_set`
// (and a set of at least 2 colours), else the shared histogram's with
// `from_shared`, else median cut of the picture. `bits` as gif_color_bits
// gives it.
int16_t gif_build_palette(DocumentRecord* picture, int16_t bits, bool from_color_set, bool from_shared,
                          const GifPaletteChoice& choice, OktColorTableHandle* table, OktHandle* inverse);

// ---- mapping rows to indices

// How gif_map_row turns pixels into palette indices.
struct GifRowMap {
    OktHandle inverse = nullptr; // from a palette builder, with histogram_bits a channel
    int16_t histogram_bits = kGifHistogramBits;
    bool dither = false;             // through the ditherer (dither_map_begin for the row width first)
    bool transparency = false;       // pixels whose top byte reaches the threshold take transparent_index
    uint32_t threshold = 0x40000000; // compared with pixel AND 0xFF000000 as an unsigned word
    uint8_t transparent_index = 0;   // count - 1
};

// Maps `count` pixels to indices: through the ditherer, or the inverse
// table at (red >> s) x K x K + (green >> s) x K + (blue >> s), K =
// 2^histogram_bits and s = 8 - histogram_bits; then, with transparency,
// every pixel whose word AND 0xFF000000 is at least the threshold gets the
// transparent index. Rows come from top to bottom when dithering.
void gif_map_row(const GifRowMap& map, const uint32_t* pixels, uint8_t* indices, int32_t count);

// ---- blocks (each appends its bytes to `out` and returns 0)

// "GIF87a", or "GIF89a" with transparency, interlace or animation; the
// logical screen (flags (bits - 1) OR 0xF8, background 0, aspect 49) and the
// global colour table of `count` entries (count = 2^bits, 2 to 256).
int16_t write_gif_header(BufferedFile* out, OktColorTableHandle table, int16_t count, int16_t width,
                         int16_t height, bool transparency, bool interlace, bool animation);
// 0x21 0xF9 4, flags (disposal AND 7) << 2 plus 1 with transparency, the
// delay, the transparent index (count - 1, else 0), 0.
int16_t write_gif_graphic_control(BufferedFile* out, int16_t disposal, int16_t delay, int16_t count,
                                  bool transparency);
// 0x2C, left and top 0, width, height, flags 0x40 when interlaced.
int16_t write_gif_image_descriptor(BufferedFile* out, int16_t width, int16_t height, bool interlace);
// The 19-byte looping application extension.
int16_t write_gif_loop_extension(BufferedFile* out, int16_t loop_count);

// ---- the encoder

// Allocates the string entries, the buckets and the pool (false when memory
// is short) and frees them.
[[nodiscard]] bool gif_encoder_alloc();
void gif_encoder_free();
// Empties the string entries, the buckets and the pool and enters the root
// strings.
void gif_encoder_reset(int16_t min_code_size);

// Encodes `count` indices of one row into `output`: *room_and_written gives
// the room and gets the bytes written. `first_row` starts an image with a
// clear code; `last_row` ends it with the end code. On every later call the
// current string (gif_encoder_string_length symbols) must lie in the bytes
// just before `row`: the caller copies it there from the end of the row
// before. False when a string grows past 10,000 symbols, the pool is used up
// (gif_encoder_pool_left 0 or less tells which) or the room runs out.
[[nodiscard]] bool gif_lzw_encode(const uint8_t* row, int32_t count, uint8_t* output,
                                  int32_t* room_and_written, int16_t min_code_size, bool first_row,
                                  bool last_row);
// Symbols of the string being matched, carried into the next row.
int32_t gif_encoder_string_length();
// Bytes of the encoder's pool still free.
int32_t gif_encoder_pool_left();

// ---- animations

// The frames an animation is written from: frame i (0 to frame_count - 1)
// is made current and read into the picture by read_frame (false: the frame
// is not valid). The movie code gives its frame stack here.
struct GifFrameSource {
    int32_t frame_count = 0;
    bool (*read_frame)(void* context, int32_t frame, DocumentRecord* picture) = nullptr;
    void* context = nullptr;
};

// Writes the picture's frames as an animated GIF to the file the picture's
// volume, folder and name give, with the options of the animated dialog
// (delay, disposal, looping). An animation with no valid frame fails (result
// 1); nothing is left behind.
int16_t write_gif_animation(DocumentRecord* picture, const GifFrameSource& frames);
