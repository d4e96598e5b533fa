// brush/stroke_driver.h: the stroke driver. It turns a sequence of stroke
// points into dabs: it chooses what the stroke paints into, opens the undo
// step, places dabs at even spacing along the path (or hands segments to the
// dab engine, or points to the rake), keeps the changed area, refreshes the
// window at a bounded rate and ends the stroke.
//
// One stroke exists at a time; its state is the global stroke state of
// brush/stroke_state.h. User-interface thread only.
#pragma once
#include <cstdint>

#include "brush/stroke_state.h"
#include "platform/okt_types.h"

struct FloaterRecord;

// ---- Whole strokes (points in picture coordinates)

// Begins a stroke at `point` and lays its first dab; false when no target
// could be chosen (no stroke was started).
bool stroke_start(const StrokePoint& point);
// Extends the stroke in progress to `point`.
void stroke_add_point(const StrokePoint& point);
// Ends the stroke in progress: the engine's end, the recording's end, the
// refresh, the selection rules and the undo step's close.
void stroke_end();

// ---- The target

// Chooses the stroke's document, target layer and selection; false leaves
// the stroke unstarted (callers show alert message 606).
bool setup_stroke_target();
// The layer setup_stroke_target would choose, without its side effects.
FloaterRecord* find_stroke_target_layer();
// Opens the stroke's undo step on the canvas or the target layer.
void prepare_stroke_undo(int16_t command_code);
// True when there is no picture or the current layer cannot be painted.
bool brush_target_unpaintable();
// Recomputes the brush caution flag; true when it changed.
bool update_brush_caution();

// ---- The placement core (points in target coordinates)

void stroke_begin_at_point(const StrokePoint& point);
void stroke_continue_to_point(const StrokePoint& point, bool escape_check);

// ---- Change and refresh bookkeeping

// Adds a dab's rectangle (target pixels) to the changed and refresh areas;
// refreshes when more than 7 x weight dabs or 5 ticks have passed.
void stroke_add_dirty_rect(const OktRect& rect, int16_t weight);
// Refreshes a pending refresh area now.
void stroke_update_display();

// ---- The recorded points

// Appends a point to recorded_stroke (a full buffer drops it).
void stroke_buffer_append_point(const StrokePoint& point);

// The modifiers of the click that started the stroke; their option-key bit
// (0x800) is handed to the dab engines.
extern uint16_t stroke_click_modifiers;
// Set by a caller that opens the undo step itself: the stroke opens none.
extern bool stroke_undo_suspended;
