// palettes/palette_layout_services.h: what the palette cards and hosted
// areas ask of the palette windows and the floating palette records, until
// those exist.
//
// Each call stands in for its owner's final routine: no floating record
// re-lays its cards, no palette menu carries check marks, no palette window
// has cursors of its own (the arrow shows); dragging a card and resizing a palette, which the user asks
// for, say that they are not available.
// The owners replace each one and delete it here. User-interface thread only.
#pragma once
#include <cstdint>

class palette_obj;
class score_card_object;
struct OktCursor;
struct OktEventRecord;

// The floating record that shows cards re-lays itself around them and
// refreshes its window.
void relayout_floating_record(int16_t window_id);
// Opens or closes every card of the record (a shift-click on a triangle).
void set_floating_cards_open(int16_t window_id, bool open);
// Brings the card forward, open.
void bring_floating_card_forward(score_card_object* card);
// Drags the card within or out of its record.
void drag_floating_card(score_card_object* card, const OktEventRecord& event);
// Brings the check mark of the palette's entry in the palette menu in line.
void update_palette_menu_mark(int16_t palette_number);
// The note a card of palette 30 shows from its title strip while the
// program's note flag is set: true with the alert's message; false when none.
bool palette_card_note(int16_t* message);
// The cursors of the palette windows over a card's strip: the move cursor
// for moving the card, and the one for the rest of the strip. Null: the arrow.
const OktCursor* card_move_cursor();
const OktCursor* card_strip_cursor();
// Resizes the palette by dragging from the object's bottom edge.
void palette_size_drag(palette_obj* object, const OktEventRecord& event);
