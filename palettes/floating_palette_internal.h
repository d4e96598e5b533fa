// palettes/floating_palette_internal.h: what the floating palette files share:
// walking a palette's cards, moving cards between palettes, and the common
// re-layout after a change.
#pragma once
#include <cstdint>
#include <vector>

#include "palettes/palette_records.h"

class palette_obj;
class score_card_object;
class scroll_bar_object;

// The counted name of the column's scroll bar (also its state's name).
extern const uint8_t kPaletteScrollName[];

// Whether the palette holds cards and has a window.
bool is_floating_palette(const PaletteRecord* palette);
// The palette's cards in order, top to bottom (hidden ones included).
std::vector<score_card_object*> palette_cards(const PaletteRecord& palette);
// The column's scroll bar, or null.
scroll_bar_object* palette_scroll_bar(const PaletteRecord& palette);
// How many objects the palette's base list holds.
int16_t palette_object_count(const PaletteRecord& palette);
// Links the (unlinked) object into the list before `before` in stored
// order; at the end when `before` is null or not in the list.
void insert_object_before(TQueue& list, palette_obj* object, const palette_obj* before);
// The floating palette that holds the card, or null.
PaletteRecord* card_palette(const score_card_object& card);
// Takes the card out of whatever palette holds it and links it into
// `palette` before `before` (null: last); a card changing palette takes the
// new one as its owner and its children's.
void adopt_card(PaletteRecord* palette, score_card_object* card, const score_card_object* before);
// The palette laid out with fitting, fitted (revealing `reveal` when given),
// its scroll bar updated and its window invalidated; `show` shows it.
void refit_floating_palette(PaletteRecord* palette, score_card_object* reveal, bool show);
// After a card left it: laid out again, or disposed when it has no card.
void settle_left_palette(PaletteRecord* palette);
// The growth rule's remembered upward move (header offset 142).
int16_t floating_palette_moved_up(const PaletteRecord* palette);
void set_floating_palette_moved_up(PaletteRecord* palette, int16_t moved);
// The palette's window invalidated whole.
void invalidate_floating_palette(PaletteRecord* palette);
// The window's frame margins: port size less content size.
OktPoint floating_palette_margins(const PaletteRecord& palette);
