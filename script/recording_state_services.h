// script/recording_state_services.h: what the recorder asks of the brush
// engines and the art materials when it writes the state a script starts
// from. The brush engines' seed is their generator's state; the rest belongs
// to subsystems not built yet, whose stand-ins here record nothing until
// their owners replace them. In every writer, a null session means every
// recording session (through record_item). User-interface thread only.
#pragma once
#include <cstdint>

// The brush engines' seed: brush_random_seed and brush_random_set_seed.
#include "brush/brush_random.h"

struct Session;

// Stand-ins of the art-material libraries (not built: they do nothing).
// Each names the owners' calls it stands for, which replace it.
// The current paper with its library (record_texture_change), then its
// settings as extended values 4 and 151 (16-bit), 7, 125 and 124 (32-bit).
void record_paper_state_to(Session* session);
// The gradation options, then the pattern options (record_gradation_options,
// record_pattern_options_to; nothing without a current pattern).
void record_fill_options_to(Session* session);
// The wind direction (token 320, real: the brush parameters' writers).
void record_wind_direction_to(Session* session);

// The text of the script menu's first item ("Record" or "Stop"), which the
// script menu shows once it exists.
void set_script_menu_first_item(const uint8_t* text);
const uint8_t* script_menu_first_item();
