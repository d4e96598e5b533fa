// brush/brush_tracking.h: the brush tracking settings: four numbers that
// shape how pen pressure maps to the pressure expression and stroke speed to
// the velocity expression, kept as 'BTST' 0 in the preferences file, and
// their preferences page. User-interface thread only.
#pragma once
#include <cstdint>

// Four 16.16 values, in the stored order.
struct BrushTracking {
    int32_t velocity_scale = 0x240000; // 36.0
    int32_t velocity_power = 0x5800;   // 0.34375
    int32_t pressure_scale = 0x10000;  // 1.0
    int32_t pressure_power = 0x20000;  // 2.0
};

// Copies the current values; nothing for a null record.
void get_brush_tracking(BrushTracking* record);
// Makes the values current, rebuilds the pressure curve and saves 'BTST' 0.
void set_brush_tracking(const BrushTracking* record);
// Reads 'BTST' 0 from the preferences file, or sets the defaults (start-up).
void load_brush_tracking();
