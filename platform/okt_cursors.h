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
struct OktCursor {
    uint16_t data[16] = {};
    uint16_t mask[16] = {};
    OktPoint hotSpot{};
};
constexpr int kOktCursorResourceSize = 68;

// Cursor ids the layer and the program use.
enum : int16_t {
    kOktArrowCursor = 0, // the arrow: OktInitCursor
    kOktIBeamCursor = 1,
    kOktCrossCursor = 2,
    kOktWatchCursor = 4,
};
