// palettes/palette_window_services.h: what the palette drawing helpers need
// of the palette windows' placement, until it exists.
//
// Snapping a dragged palette to the screen edges and its neighbours is not
// built: snap_palette_rect never moves the rectangle. User-interface thread
// only.
#pragma once
#include "platform/okt_types.h"

// Offers a window rectangle (global) being dragged; true with `*rect`
// changed when it snapped.
bool snap_palette_rect(OktRect* rect);
