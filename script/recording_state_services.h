// script/recording_state_services.h: what the recorder asks of the brush
// engines when it writes the state a script starts from (the art materials'
// part is materials/library_defaults.h), and the script menu's first item,
// kept here until the script menu exists. The brush engines' seed is their
// generator's state. A null session means every recording session (through
// record_item). User-interface thread only.
#pragma once
#include <cstdint>

// The brush engines' seed: brush_random_seed and brush_random_set_seed.
#include "brush/brush_random.h"

struct Session;

// The wind direction (token 320, real: the brush parameters' writers).
void record_wind_direction_to(Session* session);

// The text of the script menu's first item ("Record" or "Stop"), which the
// script menu shows once it exists.
void set_script_menu_first_item(const uint8_t* text);
const uint8_t* script_menu_first_item();
