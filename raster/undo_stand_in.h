// raster/undo_stand_in.h: the one undo-pool service the swap file calls,
// until the undo records exist.
#pragma once

// Gives up the oldest undo record that is not being built, to win back swap
// space; false when none qualifies. No undo records exist yet, so this
// always answers false.
bool undo_discard_oldest();
