// palettes/floating_palette_services.h: what the palette windows and the
// palette locations ask of the floating palettes and their cards, by their
// final names, until those land.
//
// No floating palette exists yet: nothing is made, laid out, scrolled or
// swapped, and a palette holds no cards. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"

class palette_obj;
struct OktEventRecord;
struct PaletteCardRow;
struct PaletteRecord;

// A new empty floating palette at the first free number from 6, or null.
PaletteRecord* new_floating_palette(OktPoint top_left, OktPoint bottom_right);
void dispose_floating_palette(PaletteRecord* palette);
// Moves the cards the rows name (up to a 0 row or `count`) into the palette.
void place_palette_cards(PaletteRecord* palette, const PaletteCardRow* rows, int count);
// One row per card in palette order, then a 0 row.
std::vector<PaletteCardRow> store_palette_cards(const PaletteRecord* palette);
// False when the palette has no card.
bool layout_floating_palette(PaletteRecord* palette, bool fit, bool show);
void fit_floating_palette_height(PaletteRecord* palette, palette_obj* card, bool unlimited);
void update_palette_scroll_bar(PaletteRecord* palette, bool keep);
void floating_palette_scroll_range(PaletteRecord* palette, int16_t* minimum, int16_t* total, int16_t* offset,
                                   int16_t* visible);
void scroll_floating_palette(PaletteRecord* palette, int16_t offset);
// An option-click: the card column follows the mouse while the button is down.
void drag_scroll_floating_palette(PaletteRecord* palette, const OktEventRecord& event);
// The menu check marks of the palette's cards.
void refresh_floating_palette(PaletteRecord* palette);
// Exchanges colour cards 1 and 7; true when both exist.
bool swap_colour_cards(bool fit);
// "Standard Colors" and "Compact Colors": true when they switched.
bool use_standard_colors_palette();
bool use_compact_colors_palette();
