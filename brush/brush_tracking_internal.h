// brush/brush_tracking_internal.h: what the preferences page needs of the
// settings beyond the public calls. User-interface thread only.
#pragma once
#include <cstdint>

// Sets the current pressure scale and power and rebuilds the pressure
// curve, without storing anything: the scribble measures through a linear
// curve and puts the user's values back when the pen lifts.
void set_current_pressure_response(int32_t scale, int32_t power);
