// plugins/host/brushsvc_services.h: what the brush services need of parts of
// the program that are not built yet, under their final names. Each does
// nothing observable or reports that it is not available.
#pragma once
#include <cstdint>

// The brush tracking settings (16.16): the velocity expression reads the
// velocity scale and power.
struct BrushTracking {
    int32_t velocity_scale = 0x240000; // 36.0
    int32_t velocity_power = 0x5800;   // 0.34375
    int32_t pressure_scale = 0x10000;  // 1.0
    int32_t pressure_power = 0x20000;  // 2.0
};
// Copies the current settings: the defaults, until the settings can be loaded
// and edited. Nothing for a null record.
void get_brush_tracking(BrushTracking* record);

// The stroke's undo preparation: set by the stroke driver when the stroke's
// undo step is open and tile snapshots are to be kept. 0 until a stroke sets it.
extern uint8_t stroke_undo_snapshot;
