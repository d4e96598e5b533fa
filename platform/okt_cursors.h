// platform/okt_cursors.h: the pointer's cursor.
//
// Cursors are 'CURS' resources: a 16 x 16 one-bit image, its mask and a hot
// spot. The arrow lives in the layer's own resource file. The backend shows
// the current cursor (x11: as an X cursor; headless: it records the id for
// tests). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// A 'CURS' resource in memory: rows top to bottom, the most significant bit
// is the leftmost pixel. Stored big-endian, 68 bytes: data, mask, hot spot (v, h).
// A pixel with its data bit set is black, with only its mask bit white, with
// neither clear.
struct OktCursor {
    uint16_t data[16] = {};
    uint16_t mask[16] = {};
    OktPoint hotSpot{};
    // The resource id the record was read from, which the backend is given
    // with it; copies keep it. 0 for a record made otherwise.
    int16_t id = 0;
};
constexpr int kOktCursorResourceSize = 68;

// Cursor ids the layer and the program use.
enum : int16_t {
    kOktArrowCursor = 0, // the arrow: OktInitCursor
    kOktIBeamCursor = 1,
    kOktCrossCursor = 2,
    kOktPlusCursor = 3,
    kOktWatchCursor = 4,
};

// The 'CURS' resource `id`, searched through the resource chain, as a record
// the layer keeps until the program ends: one record per id, so asking again
// gives the same pointer, re-read from the resource found then. Null when no
// such resource exists or it is shorter than 68 bytes (the record of an
// earlier call stays as it was).
const OktCursor* OktGetCursor(int16_t id);

// Makes `cursor` (not null) the current cursor; the layer keeps a copy, so
// the record need not outlive the call. The backend shows it unless the
// cursor is hidden.
void OktSetCursor(const OktCursor* cursor);

// Makes the arrow current and the cursor visible whatever the hiding level.
// The arrow is 'CURS' 0, read from the resource chain the first time it is
// found (the layer's resource file holds it) and kept from then on; until
// then the current cursor is a blank record with id 0.
void OktInitCursor();

// Hiding nests: each hide lowers the level by one, each show raises it, never
// above 0; the cursor shows at level 0 only (the backend is given null below).
void OktHideCursor();
void OktShowCursor();
