// shell/screen_constrain.h: keeping a window rectangle on the desktop.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktRegion;

// Moves the global rectangle back onto the desktop when part of it is
// hidden: by the height and width of the hidden part where it hangs off one
// edge, else up and left onto the desktop's bounding box (the bottom allowed
// to reach the menu-bar height below it).
void constrain_rect_to_screens(OktRect* rect);
// The same against any desktop region and menu-bar height (tests).
void constrain_rect_to_region(OktRect* rect, const OktRegion* desktop, int16_t menu_bar_height);
