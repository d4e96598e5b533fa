// brush/tablet_adapter.h: the thin layer between the toolkit's pen tablet and
// the stroke code: the pressure curve, whether the current event came with
// tablet data, and one tablet sample as the values of a stroke point.
//
// The tablet object is the shell's (`tablet`, shell/app_startup.h); without
// one every call here does nothing and no sample is given. The samples come
// from the tablet's ring, which its timer thread fills under the tablet's own
// lock; the adapter reads them, and keeps its own state, on the
// user-interface thread only.
#pragma once
#include <cstdint>

struct OktEventRecord;

// At start-up, when a tablet is present: builds the pressure curve.
void tablet_init_pressure_curve();
// Rebuilds the pressure curve when the tablet's level count changed, or
// always with `force`; nothing without a tablet. Level i of L levels maps to
// (min(1.0, i / (L - 1) / pressure scale)) ^ pressure power (the brush
// tracking settings); one level (or none) gives two entries of 1.0. When the
// table cannot be allocated the linear curve i / (L - 1) is used instead and
// the shortage is reported (alert message 11).
void build_pressure_curve(bool force);
// Makes the tablet data of a mouse-down event current. `event->where` is
// local to the current port; `event->when` in ticks.
void tablet_read_packet(const OktEventRecord* event);
// True when the last event or sample came with tablet data; it also carries
// the continue state of the last sample (the pen or button still down).
bool tablet_data_present();
// Takes the next tablet sample: x, y 16.16 global screen pixels; pressure
// (through the curve, or the mouse-pressure slider value), tilt, bearing
// (a fraction of a turn) and wheel 16.16 0..1.0 (mouse defaults for what the
// pen does not report); time the sample's time stamp. False, outputs
// untouched, when no tablet data is current or no sample is pending; false
// with the outputs written for the sample that says the pen went up.
bool tablet_get_pen_state(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, int32_t* tilt,
                          int32_t* bearing, int32_t* wheel);
// Hooks with no effect: at quit, when a click is refused, before tracking.
void tablet_shutdown();
void tablet_reset();
void tablet_idle();

// ---- The curve as built (tests and the brush tracking page)

// Entries of the current table: max(L, 2); 0 while none is built (no tablet,
// or the allocation failed).
int32_t tablet_pressure_curve_size();
// The 16.16 pressure of a level through the table (the linear curve while
// the table is missing); levels outside 0..L-1 count as the nearest end.
int32_t tablet_pressure_at_level(int32_t level);
// True while the linear fallback stands in for a table that could not be
// allocated.
bool tablet_pressure_curve_is_linear_fallback();
// Forgets the table (tests; the program keeps it until quit).
void tablet_free_pressure_curve();
