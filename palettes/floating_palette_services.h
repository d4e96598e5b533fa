// palettes/floating_palette_services.h: what the custom palettes ask of the
// floating palettes and the palette card table, until those land.
//
// The table is the real one (the cards by number); no floating palette
// window can be made yet, so a custom palette stays without a window and
// the menu check marks stay as they are. The floating palettes replace
// every name here with their own. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"

struct PaletteRecord;
class score_card_object;

extern std::vector<score_card_object*> g_palette_table;

// A new empty floating palette over the global rectangle, or null: none yet.
PaletteRecord* new_floating_palette(OktPoint top_left, OktPoint bottom_right);
// Lays the cards out; false when the palette has no card (none has).
bool layout_floating_palette(PaletteRecord* palette, bool fit, bool show);
void dispose_floating_palette(PaletteRecord* palette);
// The check mark of one card's menu item; of every card.
void update_palette_menu_check(int16_t number);
void update_palette_menu_checks();
