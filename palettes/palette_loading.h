// palettes/palette_loading.h: what the palette classes call of the palette
// loading and states.
#pragma once
#include <cstdint>

#include "raster/pixmap.h"

struct PaletteStateRecord;

// Lights (on) or unlights every object of the state's list whose link key
// is `key`; a colour rectangle also takes `value` as its split position (on)
// or -1. With `redraw`, when one matched and the state shows, their draw
// rects are drawn at once. Key -1 does nothing.
void highlight_linked_objects(PaletteStateRecord* state, int16_t key, int16_t value, bool on, bool redraw);
// The palette widget picture 'P3BB' `id` (1 to 4) the start-up keeps, or
// null; not the caller's.
PixelMapHandle palette_widget_picture(int16_t id);
