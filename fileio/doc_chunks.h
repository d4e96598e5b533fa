// fileio/doc_chunks.h: the payloads of the native document file's chunks,
// in file order.
//
// Each payload is made from and read into a plain record here; the bytes
// are exactly those stored in the file (big-endian but for the few fields
// that the format keeps little-endian). Readers take payloads from outside:
// every count and length in them is bounded by the payload's own size, and a
// payload too short for its fixed part is refused. No state; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/okt_types.h"

constexpr uint32_t chunk_code(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

constexpr uint32_t kChunkMask = chunk_code("MASK");
constexpr uint32_t kChunkPaperColor = chunk_code("PCOL");
constexpr uint32_t kChunkAnnotations = chunk_code("ANNO");
constexpr uint32_t kChunkNote = chunk_code("NOTE");
constexpr uint32_t kChunkWrap = chunk_code("WRAP");
constexpr uint32_t kChunkMosaic = chunk_code("MOSA");
constexpr uint32_t kChunkRulers = chunk_code("RULR");
constexpr uint32_t kChunkGuides = chunk_code("GUID");
constexpr uint32_t kChunkImpasto = chunk_code("EIMP");
constexpr uint32_t kChunkPaths = chunk_code("QWKT");
constexpr uint32_t kChunkFloaterParams = chunk_code("IPAR");
constexpr uint32_t kChunkLiquidInk = chunk_code("LIPR");
constexpr uint32_t kChunkText = chunk_code("TEXT");
constexpr uint32_t kChunkTextDepth = chunk_code("TXGL");
constexpr uint32_t kChunkPluginFloater = chunk_code("PGFL");

// Fixed payload sizes.
constexpr size_t kMaskChunkSize = 104;
constexpr size_t kParamsChunkSize = 544;
constexpr size_t kNoteChunkSize = 256;
constexpr size_t kWrapChunkSize = 12;
constexpr size_t kImpastoChunkSize = 702;
constexpr size_t kLiquidInkChunkSize = 53;
constexpr size_t kPluginHeadSize = 50;

// ---- 'MASK': a user mask's attributes -----------------------------------------

struct UserMaskAttributes {
    uint8_t polarity = 1; // 0: the mask's rows are stored inverted (255 - value)
    uint8_t visible = 0;
    uint16_t opacity = 0x8000;
    uint32_t color = 0xFFFF0000;
    uint8_t name[64] = {}; // counted, at most 63 characters
};
void encode_mask_chunk(const UserMaskAttributes& mask, uint8_t out[kMaskChunkSize]);
// False for a payload shorter than 104 bytes. The name length is bounded by its field.
bool decode_mask_chunk(std::span<const uint8_t> data, UserMaskAttributes* mask);

// ---- 'IPAR': a floater's parameters ---------------------------------------------

struct FloaterParams {
    uint32_t attribute = 0;
    uint8_t selected = 0;
    uint8_t has_reference = 0;
    uint16_t composite_method = 0;
    uint8_t reference_setting_byte = 0;
    uint16_t reference_setting = 0;
    uint16_t depth = 1;
    uint16_t opacity = 0xFFFF;
    uint8_t name[32] = {};          // counted, at most 31 characters
    int32_t reference_offset_x = 0; // 16.16; the only little-endian fields
    int32_t reference_offset_y = 0;
    uint32_t coefficients[8] = {}; // float bits
    uint32_t reference_values[2] = {};
    uint32_t flags_word = 0;
    uint16_t depth_method = 0;
};
// A group fills only the selected flag, depth, name and flags word.
void encode_params_chunk(const FloaterParams& params, bool group, uint8_t out[kParamsChunkSize]);
// Applies the reader's rules: compositing methods outside 0 to 25 and depth
// methods outside 0 to 3 become 0, depths below 1 become 1. False for a
// payload shorter than 544 bytes.
bool decode_params_chunk(std::span<const uint8_t> data, FloaterParams* params);

// ---- 'PCOL', 'NOTE', 'TXGL' -------------------------------------------------------

void encode_paper_color(uint32_t color, uint8_t out[4]);
bool decode_paper_color(std::span<const uint8_t> data, uint32_t* color);
// The note is a counted string in a 256-byte field.
void encode_note_chunk(const uint8_t* note, uint8_t out[kNoteChunkSize]);
// The note's length is bounded by the payload (a shorter payload gives a
// shorter note). False for an empty payload.
bool decode_note_chunk(std::span<const uint8_t> data, uint8_t note[256]);
// ---- 'LIPR' (little-endian): +0 and +4 the two liquid-ink values (32-bit
// floats), +8 the 44 bytes of parameters, +52 the flag byte ---------------------

struct LiquidInkParams {
    float threshold = 0.0f, amount = 0.0f;
    uint8_t parameters[44] = {};
    uint8_t flag = 0;
};
void encode_liquid_ink_chunk(const LiquidInkParams& params, uint8_t out[kLiquidInkChunkSize]);
// False, *params unchanged, unless the payload is exactly 53 bytes.
bool decode_liquid_ink_chunk(std::span<const uint8_t> data, LiquidInkParams* params);

void encode_text_depth(uint16_t depth, uint8_t out[2]);
bool decode_text_depth(std::span<const uint8_t> data, uint16_t* depth);

// ---- 'WRAP' ---------------------------------------------------------------------

struct WrapSettings {
    uint16_t on = 0;
    uint16_t values[4] = {1, 0, 0, 0}; // the defaults when a file has none
};
void encode_wrap_chunk(const WrapSettings& wrap, uint8_t out[kWrapChunkSize]);
bool decode_wrap_chunk(std::span<const uint8_t> data, WrapSettings* wrap);

// ---- 'MOSA', 'PGFL', 'TEXT', 'QWKT': checks of kept payloads ----------------

// A mosaic payload of the written form (-2) whose setting and tile counts
// and point counts fit the payload, or of the older form (-1).
bool mosaic_chunk_valid(std::span<const uint8_t> data);

struct PluginFloaterHead {
    uint8_t own_pixels_follow = 0;
    uint8_t source_follows = 0;
    char identifier[33] = {}; // zero-terminated
    uint32_t flags = 0;
    int16_t rect[4] = {};
    uint32_t parameter_length = 0;
};
// False when the payload is shorter than its head or than the parameter
// block its head announces.
bool decode_plugin_head(std::span<const uint8_t> data, PluginFloaterHead* head);
// Sets the two "follows" marks of a plug-in payload (at least 2 bytes).
void set_plugin_follow_marks(std::span<uint8_t> data, bool own_pixels_follow, bool source_follows);
// A text record whose version and total length (at most the payload) are sound.
bool text_record_valid(std::span<const uint8_t> data);
// A path set: its data begins with the word 'QWKT'.
bool path_chunk_valid(std::span<const uint8_t> data);
