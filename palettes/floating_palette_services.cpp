/*
 * Gives the custom palettes a card table that starts empty and inert palette calls: creation
 * returns null, layout returns false, the others do nothing.
 */
#include "palettes/floating_palette_services.h"

std::vector<score_card_object*> g_palette_table;

PaletteRecord* new_floating_palette(OktPoint /*top_left*/, OktPoint /*bottom_right*/)
{
    return nullptr;
}

bool layout_floating_palette(PaletteRecord* /*palette*/, bool /*fit*/, bool /*show*/)
{
    return false;
}

void dispose_floating_palette(PaletteRecord* /*palette*/) {}

void update_palette_menu_check(int16_t /*number*/) {}

void update_palette_menu_checks() {}
