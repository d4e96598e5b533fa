// palettes/custom_palettes_internal.h: what the custom palette files share.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_menus.h"
#include "platform/okt_types.h"

class palette_obj;
class score_card_object;
struct PaletteRecord;

// The longest name of a custom palette's card.
constexpr uint8_t kCardNameChars = 31;

// The default name of palette `number` (text 74 of string list 400 cut to
// 29 characters, the number minus 39 as " %2d", all cut to 31).
void default_custom_palette_name(int16_t number, uint8_t* out);
// Lays the record out again around its cards and redraws it, or frees it
// when no card is left. Nothing for null.
void refresh_custom_palette_window(PaletteRecord* record);
// Unlinks the button, unbinds its command and deletes both.
void remove_custom_palette_button(palette_obj* button);
// The custom cards, in number order.
std::vector<score_card_object*> existing_custom_palettes();
// The label of a torn-off menu item: fixed texts for the effect, undo and
// redo commands, else the item's text (counted, 256 bytes).
void custom_menu_label(OktMenuHandle menu, int16_t item, const uint8_t* command_name, uint8_t* label);
// The first shown custom card whose whole rectangle holds the global point,
// with the free cell there (moving right from the one under the point); null
// when none holds it.
score_card_object* custom_palette_at(OktPoint global, int16_t* row, int16_t* column);
// The first item of the custom palettes menu that names a palette; 0 while
// the menu does not exist.
int16_t custom_palette_menu_first_item();
// The card shows: not hidden, in a visible window.
bool custom_palette_shown(const score_card_object* card);
