// shapes/vector/selection_display.h: the selection rebuilt from the front
// document's paths.
//
// The mask is cleared over the old marquee bounds, the active paths are
// rendered into it and the marquee is traced again over the old and new
// bounds. The path outlines and the feather and mask-mode states are not
// refreshed here yet. User-interface thread only.
#pragma once

void update_selection_display();
