// raster/selection_services.h: the services of the selection commands, the
// marquee and the paths that the selection state calls, until that code
// exists.
//
// The mask mode is kept in the front document's bytes and published to its
// state, which is all of it that exists yet. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// ---- paths

// Shows or hides the front document's path outline overlay.
void set_path_mask_visible(uint8_t visible);

// The mask modes: painting everywhere, inside the selection, outside it.
constexpr int16_t kMaskModeOff = 0;
constexpr int16_t kMaskModeInside = 1;
constexpr int16_t kMaskModeOutside = 2;
// The state the mask mode is published to.
constexpr int kMaskModeState = 213;
// On the front document: mode 0 turns the mask mode off; 1 and 2 turn it on,
// make the selection active, show the marquee and choose the side (2 sets
// `draw_limit_outside`); the mode is published to its state. Other modes are
// ignored.
void set_mask_mode(int16_t mode);
