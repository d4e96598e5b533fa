// layers/canvas_size_services.h: what the arrangement commands call of the
// canvas-size and trim operations before those exist, each under the name
// it will have. Both tell the user that the operation is not available and
// change nothing. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

// Trims the floater (a group: each child, then its bounds) to its
// non-transparent pixels; false, nothing changed (not available yet).
bool trim_floater_tree(FloaterRecord* floater);
// Adds (or with negative amounts removes) rows and columns on the four sides
// of the front document's canvas or current floater; `given` false asks.
// False, nothing changed (not available yet).
bool change_canvas_size(bool given, int16_t top, int16_t left, int16_t bottom, int16_t right);
