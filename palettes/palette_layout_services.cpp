// palettes/palette_layout_services.cpp: no floating records or palette-window
// cursors yet.
#include "palettes/palette_layout_services.h"

const OktCursor* card_move_cursor()
{
    return nullptr;
}

const OktCursor* card_strip_cursor()
{
    return nullptr;
}
