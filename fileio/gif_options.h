// fileio/gif_options.h: the GIF export options of the program, the dialogs
// that choose them (the still and the animated form of dialog 194), the
// preview window of dialog 195, the palette shared by several exports, and
// the operations the plug-in pack suite offers over them.
//
// The option record lives for the whole run and keeps the last choices. The
// shared palette is gathered into the quantizer's histogram (5 bits a
// channel) from gif_export_begin to gif_export_reset; while it is gathered,
// a single image takes its palette from it when the shared-palette option is
// on. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktDialogRecord;
class CGIFPreviewCtrl;

// Colour bits 1..8 give 2^bits colours; this value means the colour set.
constexpr int16_t kGifColorSetBits = 9;
// Mask threshold: a pixel word AND 0xFF000000 at least this is transparent.
constexpr uint32_t kGifDefaultMaskThreshold = 0x40000000;
// A slider at 0 still gives this threshold, never 0.
constexpr uint32_t kGifLowestMaskThreshold = 0x01000000;
// Bits a channel of the shared histogram and of every preview's tables.
constexpr int16_t kGifHistogramBits = 5;
// From this many pixels the still dialog shows no preview.
constexpr int64_t kGifPreviewPixelLimit = 7500000;
// Transparent colour when the grey option is on.
constexpr uint32_t kGifGreyTransparentColor = 0xC0C0C0;

struct GifExportOptions {
    int16_t color_bits = 6;       // 1..8, kGifColorSetBits = the colour set
    bool use_color_set = false;   // the colour count comes from the colour set
    bool dither = false;          // error diffusion
    bool transparency = false;    // the last entry is the transparent colour
    bool grey_transparent = true; // 0xC0C0C0, else the secondary colour
    bool interlace = false;       // four passes
    bool shared_palette = true;   // take the shared palette while one is gathered
    uint32_t mask_threshold = kGifDefaultMaskThreshold;
    bool write_ncsa_map = false; // image maps written after a good save
    bool write_cern_map = false;
    bool write_client_map = false; // client-side HTML
    int16_t frame_delay = 0;       // hundredths of a second, animation only
    uint8_t disposal = 0;          // 0..3
    bool loop = false;             // looping extension
    int16_t loop_count = 0;
    friend bool operator==(const GifExportOptions&, const GifExportOptions&) = default;
};

// The program's option record (the writer reads it, the dialogs edit it).
extern GifExportOptions gif_export_options;

// Shared-palette gathering: on from gif_export_begin to gif_export_reset.
extern bool gif_gathering_shared_palette;

// The program-wide preview control of both options dialogs (made on first
// use, lives to exit).
CGIFPreviewCtrl& gif_preview_control();

// ---- Dialog 194 and its items

constexpr int16_t kGifOptionsDialog = 194;
constexpr int16_t kGifPreviewWindowDialog = 195;
enum : int16_t {
    kGifItemOk = 1,
    kGifItemCancel = 2,
    kGifItemPreview = 3,
    kGifItemFirstCount = 4, // 4 colours; bits = item - 2
    kGifItemLastCount = 10, // 256 colours
    kGifItemColorSet = 11,
    kGifItemNoDither = 12,
    kGifItemDither = 13,
    kGifItemTransparency = 14,
    kGifItemGrey = 15,
    kGifItemSecondary = 16,
    kGifItemThreshold = 17,
    kGifItemInterlace = 18,
    kGifItemNcsa = 19,
    kGifItemCern = 20,
    kGifItemClientSide = 21,
    kGifItemFirstAnimation = 22,
    kGifItemDelay = 23,
    kGifItemFirstDisposal = 25, // methods 0..3
    kGifItemLastDisposal = 28,
    kGifItemLoop = 29,
    kGifItemLoopCount = 30,
    kGifItemLastAnimation = 31,
    kGifItemAnimationExtraA = 37,
    kGifItemAnimationExtraB = 38,
};
// Dialog 195: the image area.
constexpr int16_t kGifPreviewWindowImage = 2;
// Label of the threshold slider: list 2, string 116.
constexpr int16_t kGifThresholdLabelList = 2;
constexpr int16_t kGifThresholdLabelIndex = 116;
// Progress title of gif_count_colors: list 1, string 405.
constexpr int16_t kGifProgressTitleList = 1;
constexpr int16_t kGifProgressTitleIndex = 405;

// The still dialog over `picture`: true on OK with the choices stored back,
// false on Cancel or when the dialog cannot be opened (nothing changed).
bool gif_export_dialog(DocumentRecord* picture, int16_t& color_bits, bool& use_color_set, bool& dither,
                       bool& transparency, bool& grey_transparent, bool& interlace, bool& ncsa, bool& cern,
                       bool& client_side, uint32_t& threshold);
// The animated form with every item: the same plus the frame delay, the
// disposal method, the loop flag and the loop count (0 with looping off).
bool animated_gif_options_dialog(DocumentRecord* picture, int16_t& color_bits, bool& use_color_set,
                                 bool& dither, bool& transparency, bool& grey_transparent, bool& interlace,
                                 bool& ncsa, bool& cern, bool& client_side, uint32_t& threshold,
                                 int16_t& delay, uint8_t& disposal, bool& loop, int16_t& loop_count);

// ---- Rules of the dialogs, shared with their tests

// Colour bits of radio item 4..11 (item - 2; 11 is the colour set).
constexpr int16_t gif_bits_of_item(int16_t item)
{
    return int16_t(item - 2);
}
constexpr int16_t gif_item_of_bits(int16_t bits)
{
    return int16_t(bits + 2);
}
// The slider value of a threshold: its top byte x 257.
constexpr OktFixed gif_slider_of_threshold(uint32_t threshold)
{
    return OktFixed((threshold >> 24) * 257);
}
// The threshold of a slider value: byte = value >> 8 (255 from 65536 up),
// byte << 24, but a byte of 0 gives kGifLowestMaskThreshold.
uint32_t gif_threshold_of_slider(OktFixed value);
// Bits for a colour set of `count` colours: the smallest from 1 up with
// 2^bits >= count (8 from 256 up); 0 for a set under 2 colours, which then
// takes median cut of the picture instead.
int16_t gif_bits_for_color_count(int32_t count);
// Whether the still dialog shows a preview of a picture this size.
constexpr bool gif_preview_allowed(int32_t width, int32_t height)
{
    return int64_t(width) * int64_t(height) < kGifPreviewPixelLimit;
}

// ---- Options and the shared palette (the pack suite's GIF operations)

// Sets colour bits (kGifColorSetBits: the colour set), interlace, dither,
// transparency, grey and shared palette; the colour-set flag follows the
// bits; the image-map flags and the loop flag are cleared and the threshold
// becomes kGifDefaultMaskThreshold. False, nothing changed, for bits outside
// 1..9.
bool set_gif_export_options(int16_t bits, bool interlace, bool dither, bool transparency,
                            bool grey_transparent, bool shared_palette);
// Gathering on with a fresh histogram of kGifHistogramBits; false (gathering
// stays off) when memory is short.
bool gif_export_begin();
// Adds every composited row of `picture` to the shared histogram under a
// progress report: 0, or -1 when no row buffer can be had (or nothing is
// being gathered).
int32_t gif_count_colors(DocumentRecord* picture);
// Frees the histogram; gathering off.
void gif_export_reset();

// Dialog 195 showing `picture` in its GIF colours; false when the dialog or
// its buffers cannot be had.
bool show_gif_preview_window(DocumentRecord* picture, int16_t bits, bool use_color_set,
                             int16_t histogram_bits, bool dither, bool transparency, bool grey_transparent,
                             uint32_t threshold);

// ---- The plug-in pack suite (functions; the suite table is wired later)

// Result codes the suite answers.
constexpr int32_t kPackResultOk = 0;
constexpr int32_t kPackResultParameter = 0x5041524D;      // 'PARM'
constexpr int32_t kPackResultNotImplemented = 0x21494D50; // '!IMP'
constexpr int32_t kPackResultMemory = 0x214D454D;         // '!MEM'
// Image types of the export options.
constexpr int32_t kPackImageJpeg = 2;
constexpr int32_t kPackImageGif = 3;
constexpr int32_t kPackImageOther = 4;

// The 12-byte GIF options record a plug-in passes (its own memory, native
// byte order): palette code, dither, transparency, grey, interlace, shared
// palette, one reserved byte and a reserved 32-bit value.
constexpr int32_t kPackGifRecordSize = 12;
struct PackGifOptions {
    int16_t palette_code = 5;
    uint8_t dither = 0;
    uint8_t transparency = 0;
    uint8_t grey_transparent = 0;
    uint8_t interlace = 0;
    uint8_t shared_palette = 0;
    uint8_t reserved = 0;
    uint32_t reserved_word = 0;
};
// Reads the record from `size` bytes; false when fewer than 12 are given.
bool decode_pack_gif_options(const uint8_t* bytes, int32_t size, PackGifOptions* out);

// Slot 0, type 3 only here (types 2 and 4 belong to the JPEG options and
// the plain export): 'PARM' for a short record or a palette code outside
// 1..9, else the options are set.
int32_t pack_set_gif_export_options(const uint8_t* record, int32_t size);
// Slot 2: the preview window with the record's options, histogram bits 5
// and the default threshold; the picture is freed afterwards (it is the
// plug-in's copy).
int32_t pack_show_gif_preview(DocumentRecord* picture, const uint8_t* record, int32_t size);
// Slots 3, 4, 5.
int32_t pack_begin_gif_export();
int32_t pack_gif_color_count(DocumentRecord* picture);
int32_t pack_reset_gif_export();
// Slot 7: a preview control of its own for item `item` of a plug-in's
// dialog showing `picture`; the caller disposes of it.
int32_t pack_new_gif_preview(DocumentRecord* picture, OktDialogRecord* dialog, int16_t item,
                             CGIFPreviewCtrl** control);
