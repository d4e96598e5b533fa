// platform/okt_modal_place.h: where the layer's own modal dialogs (the
// file dialogs, the colour picker) open. User-interface thread only.
#pragma once
#include "platform/okt_types.h"

struct OktWindowRecord;

// Puts the window's content top-left at `where` (global) or, when `where` is
// (0, 0) or lies above and left of it, centres it across the screen and a
// third of the way down the space below the menu bar.
void OktPlaceModalWindow(OktWindowRecord* window, OktPoint where);
