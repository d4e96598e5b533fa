// palettes/palette_layout_services.h: what the palette cards ask of the
// palette windows' cursors, until those exist: none, so the arrow shows.
// The owner replaces each one and deletes it here. User-interface thread only.
#pragma once
#include <cstdint>

class palette_obj;
class score_card_object;
struct OktCursor;
struct OktEventRecord;

// The cursors of the palette windows over a card's strip: the move cursor
// for moving the card, and the one for the rest of the strip. Null: the arrow.
const OktCursor* card_move_cursor();
const OktCursor* card_strip_cursor();
