// palettes/custom_palette_services.h: what the palette buttons need of the
// custom palettes, before those exist. No custom palette is ever made yet,
// so no button carries a custom-palette command and the buttons' shift-drag
// is never reached; these answer as an empty set of custom palettes does.
#pragma once
#include <cstdint>

class CCustomPalCommand;
class CommandSourceControl;
class score_card_object;
struct OktCursor;

// The custom-palette command that an object attached to a palette button
// is, or null: always null, as none is ever made.
CCustomPalCommand* custom_palette_command(CommandSourceControl* attached);
// Whether `count` cells of the card's row from `column` on are free of
// buttons: with no buttons placed, they are.
bool custom_cells_free(score_card_object* card, int16_t column, int16_t row, int16_t count);
// Stores the command's cell; row and column -1 clear it.
void set_custom_command_cell(CCustomPalCommand* command, int16_t row, int16_t column);
// The menu command name of a menu-command button's command, or null for
// every other kind.
const uint8_t* custom_menu_command_name(CCustomPalCommand* command);
// Lays the card's buttons out on their cells again.
void relayout_custom_card(score_card_object* card);
// The cursor over a custom-palette button while shift is held: null (the
// arrow) until the palette windows give their move cursor.
const OktCursor* palette_move_cursor();
