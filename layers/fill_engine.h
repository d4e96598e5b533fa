// layers/fill_engine.h: the seed fill engine that the paint bucket and the
// magic wand share.
//
// A fill runs in one call of its owner: fill_mask_alloc, one flood fill (or
// the wand's marking) into a 1-bit mask of the target, one apply that lays
// the fill source into the marked pixels, fill_mask_free. All coordinates are
// the fill target's: the layer that is filled, or the document itself for the
// canvas (a layer pixel (x, y) lies at (x + h, y + v) of the document).
//
// Nothing recurses per pixel: the span-stack fill keeps its pending spans in
// 12008-byte chunks that are allocated as the stack grows (after the tile
// cache has made room) and freed as it shrinks; a chunk that cannot be had
// drops its span and sets span_overflow. User-interface thread only:
// fill_state is global and one fill runs at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/circular_list.h"

struct ChannelNode;
struct DocumentRecord;
struct FloaterRecord;
struct OktDialogRecord;

// How fill_test_pixel decides (value 4 is not used).
enum FillTestMode : int16_t {
    kFillTestExact = 1,         // the seed colour exactly
    kFillTestColorCube = 2,     // the magic wand's colour cube
    kFillTestMaskThreshold = 3, // the top byte above the mask threshold
    kFillTestDistance = 5,      // mean channel distance within fill_threshold
};

constexpr int16_t kFillUndoLabel = 117;      // every apply's undo step
constexpr int16_t kFillBusyDialog = 43;      // shown during a long flood fill
constexpr int16_t kFillBusyAfterTicks = 120; // ticks before it is shown
constexpr int16_t kFillMemoryMessage = 11;   // the callers' out-of-memory message

// One pending span of the span-stack fill: six i16, 12 bytes.
struct SpanRecord {
    int16_t first_x, last_x;               // the run to look at
    int16_t parent_first_x, parent_last_x; // the run it came from, widened by one on each side
    int16_t row;
    int16_t direction; // +1 down, -1 up
};
static_assert(sizeof(SpanRecord) == 12);

constexpr int kSpansPerChunk = 1000;
// A block of the span stack: its list links, then 1000 records.
struct SpanChunk : CircularList {
    SpanRecord spans[kSpansPerChunk];
};
constexpr size_t kSpanChunkBytes = 8 + kSpansPerChunk * sizeof(SpanRecord); // 12008 as stored

// The one fill in progress and the settings that persist between fills.
struct FillState {
    DocumentRecord* fill_document = nullptr; // the front document
    FloaterRecord* fill_target = nullptr;    // the tested and filled layer; fill_document for the canvas
    OktRect fill_limit{};                    // bottom and right exclusive; the flood fill never leaves it
    OktRect fill_bounds{};                   // bounds of the marked pixels (bottom, right exclusive)
    uint8_t* fill_mask = nullptr;        // 1 bit per target pixel, column x: bit 7 - (x mod 8) of byte x / 8
    int16_t fill_mask_row_bytes = 0;     // (target width + 7) / 8
    int16_t test_mode = kFillTestExact;  // a FillTestMode
    uint32_t seed_color = 0;             // low 24 bits (colour tests) or the whole value (channel tests)
    uint32_t seed_mask_byte = 0;         // the seed's top byte, in bits 24..31
    int16_t fill_threshold = 32;         // tolerance + feather
    int16_t tolerance = 32;              // 0..255 (the paint bucket owns it)
    int16_t feather = 0;                 // 0..255 (the paint bucket owns it)
    int16_t anti_alias = 1;              // 0 or 1 (the paint bucket owns it)
    int16_t mask_threshold = 0;          // 0..255: the 16-bit slider value / 257
    uint32_t fill_color = 0;             // laid by source 0; top byte cleared before a fill
    uint8_t over_white_mode = 0;         // layer pixels read as their colour over white
    uint8_t transparency_table_mode = 0; // layer pixels read through transparency_table
    uint8_t channel_target = 0;          // the current channel is a mask (kinds 2 to 4)
    ChannelNode* channel = nullptr;      // that channel
    uint8_t span_overflow = 0;           // a span was dropped for want of a chunk
    OktDialogRecord* busy_dialog = nullptr; // dialog 43 while shown
    uint8_t busy_shown = 0;

    // The span stack (valid between fill_mask_alloc and fill_mask_free).
    CircularList span_chunks{};
    SpanRecord* span_top = nullptr; // the next free record of the last chunk
    int32_t span_depth = 0, span_greatest_depth = 0;
};
extern FillState fill_state;

// 256 entries: 0 is 0x808080, i (1..255) is 255 - i. Built by the first
// fill_mask_alloc.
extern uint32_t transparency_table[256];

// Ready to mark: the mask of (target width + 7) / 8 x target height bytes,
// cleared, and the span stack with one chunk, each after the tile cache has
// made room. False, with nothing left allocated, when either cannot be had.
bool fill_mask_alloc();
// Frees the mask and every span chunk.
void fill_mask_free();
// Sets (x, y)'s bit and widens fill_bounds to include it.
void fill_mask_mark(int16_t x, int16_t y);
// True when (x, y)'s bit is set.
bool fill_mask_marked(int16_t x, int16_t y);

// The span stack. span_push drops the record and sets span_overflow when the
// last chunk is full and no new one can be had; span_pop frees a chunk other
// than the first when it empties.
// span_stack_init empties the list and appends the first chunk (false when
// it cannot be had).
bool span_stack_init();
void span_push(const SpanRecord& span);
bool span_pop(SpanRecord* span); // false when empty
bool span_stack_empty();
int32_t span_chunk_count();

// The target's pixel (x, y) as the tests read it: a mask channel's value in
// the top byte, or the layer pixel converted by the modes (never the canvas).
uint32_t fill_read_pixel(int16_t x, int16_t y);
// A layer pixel read over white: with top byte t > 0 each channel c becomes
// 255 - (((255 - c) x (65535 - 257 x t) + 32768) >> 16); t is kept.
uint32_t pixel_over_white(uint32_t pixel);
bool fill_test_pixel(int16_t x, int16_t y);
// The grey of a pixel's colour: (59 G + 30 R + 11 B + 50) / 100.
uint8_t fill_pixel_grey(uint32_t pixel);
int32_t mean_rgb_distance(uint32_t a, uint32_t b);  // (|dR| + |dG| + |dB|) / 3
int32_t mask_byte_distance(uint32_t a, uint32_t b); // |top byte of a - top byte of b|

// The flood fills from the seed (x, y), within fill_limit cut to the target.
// Nothing is marked when the seed lies outside the target or outside the
// limit's columns; the span-stack fill's seed row is not held to the limit's
// rows (the scan-line fill's is). Escape stops the marking; what was marked
// stays.
void flood_fill_spans(int16_t x, int16_t y);
void flood_fill_generic(int16_t x, int16_t y);
// The inside test and the progress call flood_fill_generic gives seed_fill:
// the test is false outside fill_limit, else fill_test_pixel, marking the
// pixel when it passes; the progress call asks for Escape every 1024th call
// and shows dialog 43 once the fill has run for 120 ticks.
bool generic_fill_test(int32_t x, int32_t y);
void generic_fill_progress(int32_t first_x, int32_t last_x, int32_t y);
// Dialog 43: opened, shown and drawn when a flood fill has run for more
// than 120 ticks since `start_ticks`; closed at the end of the fill.
void fill_busy_dialog_check(uint32_t start_ticks);
void fill_busy_dialog_close();
// Grows the mask by one pixel within fill_limit and fill_bounds by two.
void fill_mask_dilate();

// Lay the fill source over the marked pixels of fill_bounds; each opens its
// undo step (label 117). False, before a pixel changes, when a row buffer or
// the fill source cannot be had.
bool apply_fill_hard();
bool apply_fill_soft();
bool apply_fill_threshold();
