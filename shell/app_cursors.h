// shell/app_cursors.h: the program's cursors, loaded once at start-up.
#pragma once
#include <cstdint>

#include "platform/okt_cursors.h"

// The cursor 'CURS' `id` of the resource chain, null when missing.
const OktCursor* load_cursor(int16_t id);
// Loads every cursor of the program and makes cursor 4 current. A missing
// one shows "no cursor - application may be in use - exitting" in the plain
// message box and gives false: the program must end.
bool load_app_cursors();
// A cursor load_app_cursors loaded (null for an id it does not load).
const OktCursor* app_cursor(int16_t id);
// The cursors by direction 0..8 (128, 213, 132, 130, 135, 129, 134, 131, 133).
const OktCursor* direction_cursor(int index);
// The colour form of cursor 200.
const OktCursor* color_cursor_200();
