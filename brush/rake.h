// brush/rake.h: rake strokes: a variant of stroke type Rake paints several
// parallel tines spread across the direction of travel, each a small stroke
// of its own placing static dabs. The stroke driver hands every point of
// such a stroke here. User-interface thread only.
#pragma once
#include <cstdint>

#include "brush/stroke_state.h"

// The tine table holds at most this many tines.
constexpr int kMaxRakeTines = 30;
constexpr int32_t kRakeAngleTableBytes = 4080;

// Allocates the tine table once (start-up); false when out of memory.
bool alloc_angle_table();
// The table, or null before alloc_angle_table succeeded.
uint8_t* rake_angle_table();
// Fills the ring angles of the tines in use.
void build_tine_ring();
// Starts a rake stroke at `point` (target coordinates).
void rake_begin(const StrokePoint& point);
// Moves the rake to `point` travelling at `angle` (16.16 radians).
void rake_continue(const StrokePoint& point, int32_t angle);
