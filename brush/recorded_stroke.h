// brush/recorded_stroke.h: the one recorded stroke (recorded_stroke, in
// brush/stroke_state.h) kept centred on (0, 0), and its replay anywhere on
// the picture with the current brush; the same machinery paints Multi
// strokes. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Centres the points after a recording (called by stroke_end).
void center_recorded_stroke();
// Forward: the points become relative to their first point; backward undoes it.
void shift_recorded_stroke_to_first_point(bool forward);
// Forward adds the centre back to every point and the bounds; backward subtracts it.
void offset_stroke_points(bool forward);
// The bounds rounded to whole pixels, widened by one pixel on each side.
OktRect recorded_stroke_bounds();

// Paints the recorded stroke at (x, y), 16.16 picture coordinates: centred on
// it, or starting there. `step` points are advanced at a time; a time budget
// of 0 ticks is none. False when nothing could be replayed.
bool replay_stroke(int32_t x, int32_t y, bool centred, bool escape_check, int32_t step, int32_t time_budget);
