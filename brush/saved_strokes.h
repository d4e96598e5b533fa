// brush/saved_strokes.h: recorded strokes kept under a name as 'STRK'
// resources of the brush-look library, the saved-stroke submenu (213) and the
// option that makes live strokes take their pen channels from the loaded
// stroke. User-interface thread only.
#pragma once
#include <cstdint>

// While set, live strokes take pressure, tilt, bearing and wheel from
// recorded_stroke instead of the pen.
extern uint8_t use_saved_stroke;

// Start-up: builds menu 213 from the library's 'STRK' resources.
void load_saved_strokes_menu();
