/*
 * The functions here ignore their arguments: lookups return null, the cell test returns true, and
 * the void functions leave commands and cards unchanged.
 */
#include "palettes/custom_palette_services.h"

CCustomPalCommand* custom_palette_command(CommandSourceControl*)
{
    return nullptr;
}

bool custom_cells_free(score_card_object*, int16_t, int16_t, int16_t)
{
    return true;
}

void set_custom_command_cell(CCustomPalCommand*, int16_t, int16_t) {}

const uint8_t* custom_menu_command_name(CCustomPalCommand*)
{
    return nullptr;
}

void relayout_custom_card(score_card_object*) {}

const OktCursor* palette_move_cursor()
{
    return nullptr;
}
