// palettes/palette_buddy_services.h: the hosted list and selector controls
// of the hosted areas, until the buddy factory exists.
//
// No buddy is made yet, so every hosted area draws through its state's
// procedure and takes clicks through its state's click procedure; the
// operations on a buddy are there for the factory's owner to fill in, and do
// nothing meanwhile. The owner replaces these with the real routines and
// deletes them here. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class CPalettedBuddy;
class quickdraw_rect_object;
struct OktEventRecord;
struct OktWindowRecord;

// The control hosted by the area, for its state; none yet (null).
CPalettedBuddy* make_palette_buddy(quickdraw_rect_object* host);
void palette_buddy_draw(CPalettedBuddy* buddy, OktWindowRecord* window, const OktRect& bounds);
// True when the buddy handled the click.
bool palette_buddy_click(CPalettedBuddy* buddy, OktWindowRecord* window, const OktRect& bounds,
                         OktPoint point, uint32_t when, uint16_t modifiers);
void palette_buddy_resize(CPalettedBuddy* buddy, int16_t dh, int16_t dv);
void delete_palette_buddy(CPalettedBuddy* buddy);
