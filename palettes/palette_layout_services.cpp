// palettes/palette_layout_services.cpp: no floating records, custom palettes
// or palette-window cursors yet.
#include "palettes/palette_layout_services.h"

#include "shell/alerts.h"

bool custom_palette_cell(const palette_obj* /*child*/, int16_t* /*column*/, int16_t* /*row*/)
{
    return false;
}

const OktCursor* card_move_cursor()
{
    return nullptr;
}

const OktCursor* card_strip_cursor()
{
    return nullptr;
}
