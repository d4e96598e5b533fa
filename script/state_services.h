// script/state_services.h: what the info read-outs need from the shell, until
// it exists.
//
// A plain store: the rectangle the info palette's read-outs show. Nothing is
// drawn. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Stores the rectangle that the info read-outs of position, size, top-left
// and bottom-right show; draws nothing itself.
void set_info_rect(OktPoint top_left, OktPoint bottom_right);
// The rectangle last stored ({0, 0} and {0, 0} before the first).
OktPoint info_rect_top_left();
OktPoint info_rect_bottom_right();
