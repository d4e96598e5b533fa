// brush/recorded_stroke.h: the one recorded stroke (recorded_stroke, in
// brush/stroke_state.h) kept centred on (0, 0), and its replay anywhere on
// the picture with the current brush; the same machinery paints Multi
// strokes. User-interface thread only.
//
// A replay places the recorded points (target coordinates, centred) through
// the stroke driver's placement core. While stroke playback mode is on the
// replay position is added to every dab and engine point; a Multi replay
// also moves each pass by its per-pass offset times the dab size and paints
// it with the pass's colour (dab_replay, brush/dab_deposit.h, holds them).
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct StrokePoint;

// Centres the points after a recording (called by stroke_end): the centre of
// their bounding box moves to (0, 0); the bounds, the centre and the
// first-point offset are kept in recorded_stroke.
void center_recorded_stroke();
// Forward: the points become relative to their first point (the first-point
// offset is added to every point and to the bounds); backward undoes it.
void shift_recorded_stroke_to_first_point(bool forward);
// Forward adds the centre back to every point and the bounds; backward subtracts it.
void offset_stroke_points(bool forward);
// The bounds rounded to whole pixels, widened by one pixel on each side.
OktRect recorded_stroke_bounds();

// Paints the recorded stroke at (x, y), 16.16 picture coordinates: centred on
// it, or starting there. `step` points are advanced at a time; a time budget
// of 0 ticks is none. False when nothing could be replayed (no target: alert
// message 606; no points; a cloning brush without a clone source; a replay
// that fell too far behind its budget and gave up part-way).
bool replay_stroke(int32_t x, int32_t y, bool centred, bool escape_check, int32_t step, int32_t time_budget);

// The replay loop over recorded_stroke: the replay position (x, y) and the
// per-pass offset (pass_x, pass_y, in units of the dab size) are 16.16;
// `color` is the replay colour. Runs none of the end-of-stroke steps.
bool replay_recorded_points(int32_t x, int32_t y, int32_t pass_x, int32_t pass_y, uint32_t color,
                            bool escape_check, int32_t step, int32_t time_budget);
// Paints a Multi stroke from recorded_stroke: njitter passes with random
// offsets and colours, as one undo step.
bool replay_multi_stroke(int32_t x, int32_t y, bool busy_cursor);

// Points a replay reads.
struct StrokePointSpan {
    const StrokePoint* points = nullptr;
    int32_t count = 0;
};
// replay_multi_stroke over other points: the stroke driver paints a live
// Multi stroke's collected points with it, however many there are.
bool replay_multi_points(StrokePointSpan points, int32_t x, int32_t y, bool busy_cursor);

// The pacing of a timed replay: the number of points E advanced per step.
// After point i of n was placed `elapsed` ticks into a budget of `budget`
// ticks, the replay is late when elapsed / budget (whole) exceeds
// (i + E) / n, and E grows by (elapsed - floor(budget x (i + E) / n)) x step;
// otherwise E shrinks by 1 while above `step`. Once 3 E exceeds n the replay
// stops early (and paints the last point) when 10 i >= n, else gives up.
enum class ReplayPace : uint8_t { kGoOn, kStopEarly, kGiveUp };
ReplayPace pace_replay(int32_t i, int32_t n, int32_t step, int32_t elapsed, int32_t budget, int32_t* advance);
