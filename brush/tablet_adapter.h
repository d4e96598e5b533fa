// brush/tablet_adapter.h: the thin layer between the toolkit's pen tablet and
// the stroke code: the pressure curve, whether the current event came with
// tablet data, and one tablet sample as the values of a stroke point.
// User-interface thread only.
#pragma once
#include <cstdint>

struct OktEventRecord;

// At start-up, when a tablet is present: builds the pressure curve.
void tablet_init_pressure_curve();
// Rebuilds the pressure curve (with `force`, even for the same tablet).
void build_pressure_curve(bool force);
// Makes the tablet data of a mouse-down event current.
void tablet_read_packet(const OktEventRecord* event);
bool tablet_data_present();
// Takes the next tablet sample: x, y 16.16 window pixels; pressure, tilt,
// bearing, wheel 16.16; false (outputs untouched) without one.
bool tablet_get_pen_state(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, int32_t* tilt,
                          int32_t* bearing, int32_t* wheel);
void tablet_shutdown();
void tablet_reset();
void tablet_idle();
