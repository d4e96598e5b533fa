// layers/magic_wand.h: the magic wand, which selects pixels by colour.
//
// A click (held while the mouse moves) samples the colours under the mouse
// into the colour cube (layers/color_cube.h), which grows them by the
// tolerance and softens them by the feather into a weight for every colour.
// Then the connected region around the click (contiguous) or every pixel of
// the target whose colour has a weight is marked with the seed fill engine
// (layers/fill_engine.h, test mode 2) and written into the canvas selection
// mask: 255 - weight when making or adding to a selection, the weight itself
// when subtracting. A drag of more than 15 window pixels with the drag
// modifiers limits the previous click's selection to the dragged rectangle.
// Every click and drag is one undo step and records tokens 268 and 267.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;

// States of the wand's settings.
constexpr int16_t kStateWandAntialias = 333;
constexpr int16_t kStateWandContiguous = 334;
constexpr int16_t kStateWandColorFeather = 335;
constexpr int16_t kStateWandTolerance = 337;
constexpr int16_t kStateWandSelectionMode = 392; // 2 new, 1 add, 0 subtract

// Its commands.
constexpr int16_t kCommandSetWandColorFeather = 476;
constexpr int16_t kCommandSetWandDestination = 477; // refreshes the menus only
constexpr int16_t kCommandSetWandTolerance = 478;
constexpr int16_t kCommandToggleWandAntialias = 585;
constexpr int16_t kCommandToggleWandContiguous = 586;
constexpr int16_t kCommandResetMagicWand = 681;

// Its script tokens and their total lengths (header included). Token 267
// of a click holds the point (h, v, 32-bit each); that of a drag's release
// also holds the rectangle its selection is limited to (top, left, bottom,
// right, 16-bit each, target coordinates), which the text form writes as
// "magic_wand_down h %ld v %ld top %d left %d bottom %d right %d".
constexpr int16_t kTokenMagicWandOptions = 268;
constexpr int16_t kTokenMagicWandDown = 267;
constexpr int32_t kMagicWandOptionsLength = 20;
constexpr int32_t kMagicWandDownLength = 16;
constexpr int32_t kMagicWandDragLength = 24;
// Labels of 'STR#' 24 that describe token 268's values.
constexpr int16_t kWandToleranceLabel = 407;
constexpr int16_t kWandFeatherLabel = 408;
constexpr int16_t kWandFlagsLabel = 409;
constexpr int16_t kWandSelStyleLabel = 426;
// The payload's ranges: 16.16 tolerance and feather, the flags (bit 0
// anti-alias, bit 1 contiguous) and the selection mode.
constexpr int32_t kWandValueMaximum = 0xFF0000;
constexpr int16_t kWandFlagsMaximum = 3;
constexpr int16_t kWandSelStyleMaximum = 2;
constexpr int32_t kWandPointMaximum = 100000000; // token 267's h and v in text
constexpr int16_t kWandLimitMaximum = 32767;     // and its rectangle's sides

constexpr int16_t kWandUndoLabel = 252;
constexpr int16_t kWandMemoryMessage = 11;
// A drag no larger than this (window pixels, either way) re-runs the
// previous selection on the whole target.
constexpr int16_t kWandDragMinimum = 15;
// The modifiers that make a click contiguous whatever the setting.
constexpr uint32_t kWandForceContiguousModifiers = 0x100 | 0x200;

// Selection modes of one operation.
enum WandMode : int16_t {
    kWandModeNew = 0,
    kWandModeAdd = 1,
    kWandModeSubtract = 2,
};

// The wand's settings and the operation in progress.
struct MagicWandState {
    int32_t tolerance = 32 << 16;            // 16.16, state 337
    int32_t feather = 0;                     // 16.16, state 335
    uint8_t anti_alias = 1;                  // state 333
    uint8_t contiguous = 1;                  // state 334
    uint8_t selection_pending = 0;           // a selection is ready to apply
    int16_t mode = kWandModeNew;             // of the current operation
    OktPoint seed{};                         // the clicked point (v, h), target coordinates
    OktRect drag_rect{};                     // the dragged rectangle, target coordinates
    OktRect drag_window_rect{};              // the same, window coordinates, while shown
    OktPoint drag_anchor{};                  // where the drag began, target coordinates
    uint8_t drag_limit = 0;                  // the apply is limited to drag_rect
    uint8_t drag_shown = 0;                  // drag_window_rect is drawn
    DocumentRecord* seed_document = nullptr; // the document the seed was taken in
};
extern MagicWandState magic_wand;
// The rectangle drag is under way (the document window's idle and mouse-up
// go to the wand while it is set).
extern uint8_t wand_tracking;

// ---- Settings

// Store the 16.16 value, set its state, derive the radii and decrements,
// copy the radii into the sample cube and mark the weight cube stale.
void set_wand_tolerance(int32_t tolerance);
void set_wand_color_feather(int32_t feather);
void toggle_wand_antialias(int16_t flag);
void toggle_wand_contiguous(int16_t flag);
// The sliders' variables and their change notices.
int32_t* bind_wand_feather_value();
int32_t* bind_wand_tolerance_value();
void wand_feather_slider_changed();
void wand_tolerance_slider_changed();
// The wand became the tool: its states are shown.
void wand_tool_selected();
// Creates the cubes on first use or clears them; forgets the seed, the drag
// limit and the pending selection.
void wand_clear_color_selection();
// `document` goes away: the seed taken in it goes with it.
void wand_release_document(DocumentRecord* document);
// Binds the command-table routines of the wand's commands.
void bind_magic_wand_commands();

// ---- The click and the drag

// What the wand works on: the canvas (the front document itself), or the
// current floater when it is an image, water-colour or liquid-ink layer (an
// image layer with children first takes its last child). Null otherwise.
FloaterRecord* wand_target(DocumentRecord* document);
// A click: samples, records, applies (mode: a WandMode).
int16_t magic_wand_select_at(OktEventRecord* event, int16_t mode);
// The rectangle drag.
bool magic_wand_mouse_down(OktEventRecord* event);
void magic_wand_idle_feedback(OktEventRecord* event);
void magic_wand_mouse_up(OktEventRecord* event);

// ---- Apply

// Marks and writes the pending selection (force contiguous: for this call).
void wand_apply(bool force_contiguous);
// Every pixel of fill_bounds whose colour has a weight is marked.
void wand_mark_matching();
// The marked pixels' mask bytes written into the canvas.
void wand_write_selection();
// Softens the selection's edges within `rect` (document coordinates).
void wand_smooth_edges(OktRect rect);
// The smoothed mask byte of an edge pixel: (11 x the diagonal neighbours +
// 15 x the side neighbours + 24 x its recomputed byte) / 128.
uint8_t wand_smoothed_byte(const uint8_t diagonal[4], const uint8_t side[4], uint8_t recomputed);

// ---- Script

// Records tokens 268 (settings and mode; contiguous when the keys force
// it) and 267 (the sample seed, and the drag's rectangle while the drag
// limit is set).
void record_magic_wand(bool force_contiguous);
uint8_t script_cmd_magic_wand_options(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t flag);
uint8_t script_cmd_magic_wand_down(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t flag);
