// script/state_services.h: what the state groups and info read-outs need from
// the shell and the cloning code, until those exist.
//
// Both are plain stores: the clone type as the "Set Clone Type" command will
// leave it, and the rectangle the info palette's read-outs show. Nothing is
// drawn. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The current clone type; 4 is four-point cloning. 0 until a clone type is set.
extern int16_t current_clone_type;

// Stores the rectangle that the info read-outs of position, size, top-left
// and bottom-right show; draws nothing itself.
void set_info_rect(OktPoint top_left, OktPoint bottom_right);
// The rectangle last stored ({0, 0} and {0, 0} before the first).
OktPoint info_rect_top_left();
OktPoint info_rect_bottom_right();
