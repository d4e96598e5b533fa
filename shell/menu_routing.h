// shell/menu_routing.h: the program side of the menu bar: the picks of the
// menus that are not plain commands. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class CommandSourceControl;

constexpr int16_t kScriptsZoomMenuId = 133; // 1 play by key, 2 and 3 zoom in, 4 zoom out
constexpr int16_t kSavedStrokeMenuId = 213;
// The zoom the menu steps stay within: 0.01 (OktFixRatio (1, 100)) to 16.0.
constexpr OktFixed kMenuZoomMinimum = 655;
constexpr OktFixed kMenuZoomMaximum = 0x100000;

// The scale one zoom-in step gives (s x 10 / 9, at most 16.0), or `scale`
// itself when it is above 0xFFFFF.
OktFixed menu_zoom_in_scale(OktFixed scale);
// The scale one zoom-out step gives (s x 9 / 10, at least 0.01), or `scale`
// itself when it is 0.01 or less.
OktFixed menu_zoom_out_scale(OktFixed scale);

// A menu pick ((menu id << 16) | item): picks of menus with a dynamic slot
// run their bound command; menu 1 item 1 opens the about box, menu 133 plays
// a script by key or zooms the front document, menu 213 picks a saved
// stroke. Then the menu title is unhighlighted and a dirty menu bar redrawn.
void menu_command_router(uint32_t menu_key, uint16_t modifiers, CommandSourceControl* palette);
