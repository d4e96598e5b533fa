// platform/okt_screen.h: the screen framebuffer.
//
// The layer draws the menu bar and every window straight into one 32-bit
// framebuffer the size of the backend's screen (there is no per-window
// backing store). Drawing marks what it changed; presenting hands the changed
// area to the backend. Global (0, 0) is the top-left pixel; screen pixels
// have a zero top byte. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktPixMap;

// The framebuffer as a pixel map: bounds (0, 0, height, width), 32-bit direct.
// Its address stays valid until the backend changes or the screen resizes.
const OktPixMap* OktScreenPixMap();
uint32_t* OktScreenPixels(); // row 0 first
int32_t OktScreenRowWords();
// v = height, h = width.
OktPoint OktScreenSize();
OktRect OktScreenBounds();

// Marks a global rectangle as changed (clipped to the screen).
void OktScreenInvalidate(const OktRect& global);
// Marks `r`, given in `map`'s coordinates, as changed when `map` draws into
// the screen framebuffer; nothing otherwise. Drawing code calls it after
// writing pixels through any pixel map.
void OktScreenNoteDrawn(const OktPixMap* map, const OktRect& r);
// The changed area not yet presented (empty when there is none).
OktRect OktScreenDirtyBounds();
// Hands the changed area to the backend and forgets it.
void OktScreenPresent();
// Re-makes the framebuffer at the current backend's size, cleared to black,
// marks it all changed and has it drawn again (OktSetScreenRedrawProc). The
// layer calls it when the backend changes or reports a new size.
void OktScreenReset();

// Called with no argument when the whole screen must be drawn again because
// the framebuffer was re-made. The window module installs it; null: nothing.
using OktScreenRedrawProc = void (*)();
void OktSetScreenRedrawProc(OktScreenRedrawProc proc);
