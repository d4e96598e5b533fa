// brush/stroke_driver.h: the stroke driver. It turns a sequence of stroke
// points into dabs: it chooses what the stroke paints into, opens the undo
// step, places dabs at even spacing along the path (or hands segments to the
// dab engine, or points to the rake), keeps the changed area, refreshes the
// window at a bounded rate and ends the stroke.
//
// One stroke exists at a time; its state is the global stroke state of
// brush/stroke_state.h. User-interface thread only.
#pragma once
#include <algorithm>
#include <cstdint>

#include "brush/stroke_state.h"
#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct FloaterRecord;

// ---- Whole strokes (points in picture coordinates)

// Begins a stroke at `point` and lays its first dab; false when no target
// could be chosen (no stroke was started; the caller shows message 606).
bool stroke_start(const StrokePoint& point);
// Extends the stroke in progress to `point`. Nothing once the stroke ended
// (an Escape ends a stroke the brush tool tracks).
void stroke_add_point(const StrokePoint& point);
// Ends the stroke in progress: the engine's end, the recording's end, the
// refresh, the selection rules and the undo step's close. Ending a stroke
// that already ended does nothing, so the undo step closes exactly once.
void stroke_end();
// True from stroke_start to stroke_end.
bool stroke_in_progress();

// ---- The target

// Chooses the stroke's document, target layer and selection; false leaves
// the stroke unstarted (callers show alert message 606). Water-colour and
// liquid-ink layers, and impasto variants, are refused while wet media are
// not available.
bool setup_stroke_target();
// The layer setup_stroke_target would choose, without its side effects; null
// without a front document.
FloaterRecord* find_stroke_target_layer();
// What the paint procedures and the brush outline are chosen for: the
// picture and layer set up for the stroke in progress, or, between strokes,
// the front document and the layer the next stroke would paint (the
// stroke's records are not kept past its end, so a freed layer is never
// asked).
DocumentRecord* painted_document();
FloaterRecord* painted_target_layer();
// The target's origin in picture coordinates, 16.16: (0, 0) for the canvas
// or no target. Stroke points are kept relative to it.
FixedPoint target_origin(const FloaterRecord* target);
// Opens the stroke's undo step on the canvas or the target layer; its result
// becomes stroke_undo_snapshot (a stroke whose record failed paints without undo).
void prepare_stroke_undo(int16_t command_code);
// True when there is no picture or the current layer cannot be painted.
bool brush_target_unpaintable();
// Recomputes brush_caution; true when it changed (state 20 is then redrawn).
bool update_brush_caution();

// ---- The placement core (points in target coordinates)

// Lays the first dab (or starts the engine or the rake) at `point`.
void stroke_begin_at_point(const StrokePoint& point);
// Places dabs every spacing along the segment from the last dab point to
// `point`. With `escape_check`, an Escape or Command-period waiting in the
// event queue aborts the stroke.
void stroke_continue_to_point(const StrokePoint& point, bool escape_check);
// True when an Escape or Command-period key-down waits in the event queue.
bool stroke_cancel_key_queued();

// ---- Change and refresh bookkeeping

// Unites `rect` into `into`; the first rectangle (with `*first` set) replaces
// it. Inline: it runs for every dab.
inline void unite_rect(OktRect* into, const OktRect& rect, bool* first)
{
    if (*first) {
        *into = rect;
        *first = false;
        return;
    }
    into->top = std::min(into->top, rect.top);
    into->left = std::min(into->left, rect.left);
    into->bottom = std::max(into->bottom, rect.bottom);
    into->right = std::max(into->right, rect.right);
}

// Adds a dab's rectangle (target pixels) to the changed and refresh areas;
// while refreshing is enabled, refreshes when more than 7 x weight dabs or 5
// ticks have passed since the last refresh.
void stroke_add_dirty_rect(const OktRect& rect, int16_t weight);
// Refreshes a pending refresh area now.
void stroke_update_display();

// ---- The recorded points

// Allocates recorded_stroke's buffer (brush/stroke_state.h) once at start-up.
// Appends a point to recorded_stroke: a full buffer drops it and counts it in
// recorded_stroke.dropped, so the recorded copy knows it is partial.
void stroke_buffer_append_point(const StrokePoint& point);

// ---- Settings the callers give the driver

// The modifiers of the click that started the stroke; their option-key bit
// (0x800) is handed to the dab engines.
extern uint16_t stroke_click_modifiers;
// Set by a caller that opens the undo step itself: the stroke opens none.
extern bool stroke_undo_suspended;
// The brush caution flag shown by state 20 ("Brush Caution Icon").
extern uint8_t brush_caution;

// The clock of the refresh batching and of the replay's time budget, in
// ticks (OktTickCount unless a test installs its own).
using StrokeTickSource = uint32_t (*)();
extern StrokeTickSource stroke_tick_source;
