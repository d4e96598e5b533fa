// palettes/palette_layout_services.h: what the palette cards and hosted
// areas ask of the palette windows, the floating palette records and the
// custom palettes, until those exist.
//
// Each call stands in for its owner's final routine: no card child is a
// custom-palette command and no palette window has cursors of its own (the
// arrow shows).
// The owners replace each one and delete it here. User-interface thread only.
#pragma once
#include <cstdint>

class palette_obj;
class score_card_object;
struct OktCursor;
struct OktEventRecord;

// The cell of a child whose attached object is a custom-palette command:
// true with its column and row; false for every other child.
bool custom_palette_cell(const palette_obj* child, int16_t* column, int16_t* row);
// The cursors of the palette windows over a card's strip: the move cursor
// for moving the card, and the one for the rest of the strip. Null: the arrow.
const OktCursor* card_move_cursor();
const OktCursor* card_strip_cursor();
