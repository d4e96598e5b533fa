// shell/progress.h: the one progress window of all long operations.
//
// An operation calls progress_begin, then progress_update as it goes (asking
// for the cancel check when it can stop), then progress_end. Levels nest up to
// 15 deep: an operation that reports progress may call another that does; each
// begin saves the current level and each end brings it back, with its title.
// A level begun with the delay opens its window (dialog 99, its title shown as
// ^3) only when an update comes more than 90 ticks after the begin while the
// operation is below three quarters done, so short operations show nothing.
// A marker slides 201 pixels along item 3 of the dialog as the fraction grows;
// it never moves back. The user stops an operation with Escape or
// command-period (user_abort_requested). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktDevice;
struct OktDialogRecord;
struct OktRegion;

constexpr int16_t kProgressDialog = 99;
constexpr int16_t kProgressBarItem = 3;
constexpr int16_t kProgressMaxDepth = 15;
// Ticks a delayed level waits before its window may open, and the fraction
// from which it no longer opens.
constexpr uint32_t kProgressDelayTicks = 90;
constexpr uint16_t kProgressLateFraction = 0xC000;
// The marker travels this many pixels, starting this far inside the track.
constexpr int16_t kProgressMarkerTravel = 201;
constexpr int16_t kProgressMarkerInset = 5;
// The top of the window, in percent of the free screen height.
constexpr int16_t kProgressDialogPercent = 25;
// The user data the progress window's native window carries ('ERBG').
constexpr uint32_t kProgressWindowTag = 0x45524247;

// The window of a level whose opening is still delayed.
inline OktDialogRecord* const kProgressWindowDelayed = reinterpret_cast<OktDialogRecord*>(intptr_t(-1));

// One level of progress.
struct ProgressLevel {
    OktDialogRecord* window = nullptr; // null: none; kProgressWindowDelayed while delayed
    uint16_t fraction = 0;             // 0..0xFFFF, never decreases within a level
    int16_t marker_position = 0;       // window x of the marker as last drawn
    OktRect bar{};                     // item 3's rectangle
    OktRegion* marker = nullptr;       // the marker at marker_position
    OktRegion* scratch = nullptr;      // used while moving the marker
    OktDevice* device = nullptr;       // current at the begin; current around every drawing
    uint8_t delayed = 0;
    uint32_t start_tick = 0;
    uint32_t last_tick = 0;
    uint8_t title[256] = {}; // counted string
};

// The current level (the fields of the innermost begin).
const ProgressLevel& progress_current();
// Levels open: 0 when none; at most kProgressMaxDepth.
extern int16_t progress_depth;
// Set during start-up: every progress function then does nothing.
extern uint8_t app_starting;

// progress_begin_ex (title, delayed = true). `title` is a counted string (null: empty).
void progress_begin(const uint8_t* title);
// Opens a level: saves the current one (at depth 15 nothing more is saved:
// the new level overwrites the 15th), clears user_cancelled, makes the title
// ^3, shows the watch cursor; without the delay the window opens at once.
void progress_begin_ex(const uint8_t* title, bool delayed);
// Reports the fraction reached (0..0xFFFF). True when `check_cancel` is set
// and the user asked to stop (the request stays latched in user_cancelled
// until the next begin); false otherwise.
bool progress_update(uint16_t fraction, uint8_t check_cancel);
// Closes the current level: a shown window first brings its marker to the end
// (with the cancel check), then closes; the level saved by its begin comes
// back, and its title is ^3 again.
void progress_end();

// The drawing procedure of item 3: the track and the marker.
void progress_bar_item_proc(OktDialogRecord* dialog, int16_t item);
// Moves the marker to the stored fraction's position (the internal steps of
// progress_update and progress_begin_ex).
void progress_bar_draw(OktDialogRecord* dialog, int16_t item);
void progress_push_level();
void progress_open_window();
