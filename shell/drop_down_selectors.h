// shell/drop_down_selectors.h: the drop-down selectors of the palettes over
// the run: filled from their libraries at start-up, destroyed at its end.
// User-interface thread only.
#pragma once

// Start-up step 35: each selector rebuilds its cells and makes its current
// item current (the brush category selector its remembered category).
void refresh_drop_down_selectors();
// The end of the run: every selector is destroyed.
void delete_drop_down_selectors();
