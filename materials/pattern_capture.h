// materials/pattern_capture.h: making patterns and putting them in place.
//
// "Capture Pattern" turns the selected area of the front picture (or its
// current layer) into a new item of the current pattern library, after a
// dialog (39) that shows the area repeated in the chosen layout. "Define
// Pattern" makes the front picture itself the pattern and clone source, or
// turns its pattern switch off again. The pattern options token carries the
// current pattern's kind and shift fraction into scripts and back.
//
// A pattern's layout: kind 1 tiles, kind 2 moves each row of tiles right by
// the shift, kind 3 moves each column of tiles down by it. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;
struct Session;

// ---- Tokens, commands, resources

constexpr int16_t kTokenCapturePattern = 128;
constexpr int16_t kTokenDefinePattern = 129;
constexpr int16_t kTokenTogglePattern = 289;
constexpr int16_t kTokenPatternOptions = 253;
// "pattern_options": header, kind - 1 (i16), shift fraction (i32, 16.16).
constexpr int32_t kPatternOptionsLength = 14;
// "capture_pattern" full form: header, kind - 1 (i16), fraction (single), padded name.
constexpr int32_t kCapturePatternFixedLength = 14;

constexpr int16_t kCapturePatternDialog = 39;
constexpr int16_t kAlertPatternLibraryReadOnly = 563;
constexpr int16_t kAlertCaptureNoRowBuffer = 11;
constexpr int16_t kAlertCaptureNoLayer = 249;
constexpr int16_t kStringDefaultItemName = 6;    // of string list 1: "Untitled"
constexpr int16_t kStringPatternOffsetLabel = 101; // of string list 2

// Pattern kinds.
constexpr int16_t kPatternTile = 1;
constexpr int16_t kPatternHorizontalShift = 2;
constexpr int16_t kPatternVerticalShift = 3;

// The change-mask bit of a new pattern or clone source.
constexpr uint32_t kChangePatternSource = 0x40;

// Side of the capture thumbnail's longer edge.
constexpr int16_t kCaptureThumbnailSide = 48;

// ---- Pure rules (no state)

// The capture thumbnail for a rectangle of height h and width w (both above
// 0): the longer side becomes 48, the other (side x 48 + longer / 2) / longer.
// False, outputs 0, for a side of 0 or less.
bool capture_thumbnail_size(int32_t height, int32_t width, int16_t* rows, int16_t* columns);

// The shift stored for a pattern of `kind` with the fraction F (16.16,
// 0..0x10000) on a pattern of that width and height: 0 for kind 1,
// (F x width + 0x8000) >> 16 for kind 2, (F x height + 0x8000) >> 16 for
// kind 3; 0 for any other kind.
int32_t pattern_shift_for_fraction(int16_t kind, int32_t fraction, int32_t height, int32_t width);

// round(65,536 x fraction), for a fraction clamped to 0..1.
int32_t fraction_to_fixed(double fraction);

// A thumbnail repeated over the plane in a pattern layout.
struct CapturePreviewSource {
    const uint32_t* pixels = nullptr; // rows x columns, row-major
    int16_t rows = 0;                 // I
    int16_t columns = 0;              // J
    int16_t kind = kPatternTile;
    int32_t shift = 0; // d, in thumbnail pixels
};

// `count` pixels of the plane row `y` from column `x` into `out` (tile
// indices count downward, also at negative coordinates). Nothing for an
// empty source or a count of 0 or less.
void capture_preview_row(const CapturePreviewSource& source, int32_t y, int32_t x, int32_t count,
                         uint32_t* out);

// ---- Capture settings (kept for the run, not saved)

struct CaptureSettings {
    int16_t kind = kPatternTile;
    double fraction = 0.0; // 0..1
    uint8_t name[32] = {}; // counted, at most 31 characters; empty: string 6 of list 1
};
const CaptureSettings& capture_settings();
// Sets them as playback does (kind clamped to 1..3, fraction to 0..1, the
// name cut to 31 characters).
void set_capture_settings(int16_t kind, double fraction, const uint8_t* name);
// Back to kind 1, fraction 0 and the default name (string 6 of list 1).
void reset_capture_settings();

// ---- Capture

// Copies the rectangle of a layer (source a layer: its own grid) or of the
// composited picture (layer null) into a new transparent image layer of the
// rectangle's size with bounds {0, 0, height, width}, and sets its pattern
// fields: the name, the switch, the kind and the shift from the fraction.
// Null, with the alert the failure needs (11: no row buffer; 249: no layer),
// shown when `alerts` is set.
FloaterRecord* capture_pattern_layer(DocumentRecord* picture, FloaterRecord* layer, OktRect rect,
                                     const CaptureSettings& settings, bool alerts);

// Fills an I x J thumbnail by resampling the rectangle of the source's own
// pixel grid (for a picture, the canvas without layers).
bool make_capture_thumbnail(FloaterRecord* source, OktRect rect, int16_t rows, int16_t columns,
                            uint32_t* buffer);

// "Capture Pattern" (command 48). The command passes false; playback passes
// true, which skips the dialog and the existing-name question.
void capture_pattern_command(bool from_script);

// The dialog's preview rows and slider (the open dialog's state).
void capture_preview_row(int32_t y, int32_t x, int32_t count, uint32_t* out);
void draw_capture_preview(const OktRect& rect);
void capture_offset_slider_moved();

// ---- Define Pattern

// "Define Pattern" (command 95), which toggles: a picture whose pattern
// switch is on only has it turned off (nothing recorded); otherwise
// define_pattern_source. The command passes false.
void define_pattern(bool keep_movie_clone);
// The front picture becomes the clone and pattern source with kind 1,
// whatever its switch was; records "toggle_pattern" (from define_pattern) or
// "define_pattern" (this one called directly).
void define_pattern_source(bool keep_movie_clone);

// Makes the named pattern current through the pattern selector; an empty or
// missing name does nothing.
void show_pattern_in_selector(const uint8_t* name);

// ---- Pattern options

// "pattern_options" into every recording session / into one; nothing without
// a current pattern.
void record_pattern_options();
void record_pattern_options_to(Session* session);

// ---- Script handlers

uint8_t capture_pattern_script_command(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t keyword_flag);
uint8_t define_pattern_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t keyword_flag);
uint8_t toggle_pattern_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t keyword_flag);
uint8_t pattern_options_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t keyword_flag);

// Binds "capture_pattern_command" and "define_pattern" under their dispatcher names.
void bind_pattern_capture_commands();
