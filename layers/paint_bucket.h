// layers/paint_bucket.h: the paint bucket tool, its settings and commands.
//
// A click of the bucket fills the connected region of similar colour around
// the clicked pixel, the region bounded by the mask threshold, the selection
// or the whole target (the current image floater, else the canvas). The
// colour and mask-threshold regions wait for the release: a drag of more
// than 15 window pixels in either direction limits the fill to the rectangle
// mirrored about the start point. Every fill is one undo step (label 117)
// and is recorded as tokens 266 (options), 88 (limit) and 117 (point).
//
// The integer tolerance, feather and anti-alias flag and the 8-bit mask
// threshold live in fill_state (layers/fill_engine.h), where the flood fill
// reads them; the bucket keeps the rest here. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DialogSlider;
struct OktEventRecord;

// States.
constexpr int kStateBucketAntialias = 80;    // "Bucket Antialias"
constexpr int kStateBucketColorFeather = 81; // "Bucket Color Feather"
constexpr int kStateBucketTolerance = 82;    // "Bucket Tolerance"
constexpr int kStateWhatToFill = 170;        // "What To Fill"

// Commands.
constexpr int16_t kCommandSetBucketColorFeather = 346;
constexpr int16_t kCommandSetBucketTolerance = 347;
constexpr int16_t kCommandSetWhatToFill = 486;
constexpr int16_t kCommandToggleBucketAntialias = 517;
constexpr int16_t kCommandResetPaintBucket = 680;

// Resources.
constexpr int16_t kDialogBucketOptions = 121;
constexpr int16_t kAlertNoCloneSource = 52;      // stop alert: the clone-source fill without a source
constexpr int16_t kBucketThresholdLabelList = 2; // 'STR#' list of the slider's label
constexpr int16_t kBucketThresholdLabelIndex = 75;
constexpr int16_t kBucketColorCursor = 200; // while a fill runs from a click
constexpr int16_t kBucketDragCursor = 2;    // while a fill waits for the release
constexpr int16_t kBucketBusyCursor = 4;
constexpr int16_t kBucketDragLimit = 15;  // window pixels: a wider or higher drag limits the fill
constexpr int16_t kBucketToolNumber = 20; // the bucket's tool number (set_tool)

// Dialog 121's items.
constexpr int16_t kBucketOptionsOk = 1;
constexpr int16_t kBucketOptionsCancel = 2;
constexpr int16_t kBucketOptionsThresholdSlider = 3; // 0..0x10000, step 1/100
constexpr int16_t kBucketOptionsSwatch = 4;          // the lock-out colour
constexpr int16_t kBucketOptionsTakeColor = 5;       // lock out the current colour
constexpr int16_t kBucketOptionsLockout = 6;         // the lock-out check box

// What a click fills.
enum BucketAreaKind : int16_t {
    kBucketWholeTarget = 0,
    kBucketSelection = 1,
    kBucketColorRegion = 2,
    kBucketMaskThreshold = 3,
    kBucketRectSelection = 4,
};

// What_to_fill (state 170).
constexpr int16_t kWhatToFillColor = 0;
constexpr int16_t kWhatToFillMaskThreshold = 1;

// ---- Settings, kept for the whole run

extern OktFixed bucket_tolerance_fixed; // the 16.16 copy the tolerance slider edits (initial 32 << 16)
extern OktFixed bucket_feather_fixed;   // the 16.16 copy the feather slider edits (initial 0)
extern int16_t what_to_fill;            // kWhatToFill*; initial 0
extern int32_t mask_threshold_16;       // 0..0x10000 (dialog 121); fill_state.mask_threshold is it / 257
extern uint8_t lockout_on;              // a click on lockout_color does nothing
extern uint32_t lockout_color;          // low 24 bits

// ---- Per click

extern BucketAreaKind bucket_area_kind; // initial kBucketColorRegion
extern uint8_t bucket_fill_pending;     // a colour or threshold fill waits for the release
extern OktPoint bucket_start_point;     // the click point in target coordinates
extern OktRect bucket_drag_rect;        // the rubber band in window coordinates
extern uint8_t bucket_drag_shown;       // the rubber band is drawn
extern uint8_t script_limit_set;        // fill_limit was set by token 88

// ---- Setters

// (value + 0x8000) >> 16 becomes the integer; the 16.16 value is kept;
// fill_threshold = tolerance + feather; state 82 is set. Values outside
// 0..255 (after rounding) are clamped.
void set_bucket_tolerance(OktFixed value);
// The same for the feather and state 81.
void set_bucket_color_feather(OktFixed value);
// Stores the anti-alias flag (0 or 1) and sets state 80.
void toggle_bucket_antialias(uint8_t on);
// Stores what_to_fill (0 or 1; anything else is refused) and sets state 170.
void set_paint_bucket_mode(int16_t value);
int16_t get_paint_bucket_mode();

// The sliders of commands 346 and 347: the attach callbacks point the slider
// at the 16.16 copy; the change callbacks apply it through the setter and
// redraw the state's controls.
DialogSlider* bind_bucket_feather_value(DialogSlider* slider);
DialogSlider* bind_bucket_tolerance_value(DialogSlider* slider);
void bucket_feather_slider_changed(DialogSlider* slider);
void bucket_tolerance_slider_changed(DialogSlider* slider);

// The bucket became the tool: states 81, 82 and 80 show the settings (the
// 16.16 copies are refreshed from the integers).
void bucket_tool_selected();

// ---- The click

// The bucket's click in the front document. From a click `point` is the
// window point (local to the front window); from a script it is in target
// coordinates, is clamped to the target, and fill_limit (token 88's, when
// script_limit_set) is clipped to the target. True when the fill waits for
// the release (bucket_fill_pending).
bool paint_bucket_click(OktPoint point, uint8_t from_script);
// While a fill is pending and the button is down: the rubber band mirrored
// about the start point follows the mouse and becomes fill_limit.
void paint_bucket_idle_feedback(const OktEventRecord* event);
// The release: fills at the start point and records 266, 88 and 117.
// Nothing when no fill is pending.
void finish_pending_bucket_fill();
// Fills at (x, y) of fill_state.fill_target by bucket_area_kind. `from_click`
// 0 is the old click command (the selection kind decides by the marquee).
// False when nothing could be filled (no clone source, no memory).
bool bucket_fill_at(int16_t x, int16_t y, uint8_t from_click);

// Dialog 121: the mask threshold and the lock-out colour.
void paint_bucket_options_dialog();

// Binds set_bucket_color_feather, set_bucket_tolerance, set_paint_bucket_mode
// and toggle_bucket_antialias (commands 346, 347, 486, 517, and the Reset
// Paint Bucket row 680 through them).
void bind_paint_bucket_commands();
