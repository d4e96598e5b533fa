// color/color_set_services.h: what the colour set file asks of the colour
// set palette and window, which are not built yet, by their final names.
//
// Each stands in until its owner exists and does nothing observable: there is
// no colour set window or list control to rebuild, enable or scroll yet.
// User-interface thread only.
#pragma once

// Rebuilds the colour set window's list for the open set (keeping the
// window) and redraws it.
void rebuild_color_set_list();
// Enables the geometry controls (states 105, 106, 107, 110, 111, 112, 113)
// only while the set is unlocked.
void update_color_set_lock_enabling();
// Puts the "Color Set List" control's first visible row back to 0.
void reset_color_set_scroll();
