// palettes/palette_layout_services.h: what the palette cards and hosted
// areas ask of the palette windows, the floating palette records and the
// custom palettes, until those exist.
//
// Each call stands in for its owner's final routine: no floating record
// re-lays its cards, no palette menu carries check marks, no card child is a
// custom-palette command, no palette window has cursors of its own (the
// arrow shows); dragging a card and resizing a palette, which the user asks
// for, say that they are not available.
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
// Resizes the palette by dragging from the object's bottom edge.
void palette_size_drag(palette_obj* object, const OktEventRecord& event);
