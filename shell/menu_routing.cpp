// shell/menu_routing.cpp: the menu router.
#include "shell/menu_routing.h"

#include <algorithm>

#include "brush/saved_strokes.h"
#include "platform/okt_menus.h"
#include "raster/picture.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"
#include "script/playback_commands.h"
#include "shell/about_box.h"
#include "shell/front_document.h"
#include "shell/frontview_services.h"
#include "shell/help_links.h"
#include "shell/menu_state.h"
#include "shell/view_scale.h"

namespace {

// Sends a menu pick to the code that carries it out and then tidies the menu bar. The router
// splits the key into menu and item, offers the menu to the dynamic slots first, and compares
// fixed menu ids only when no slot claims it. Zoom picks pass a step function that computes the
// new scale from the front document's zoom.
enum : int16_t {
    kPlayScriptByKeyItem = 1,
    kZoomInItem = 2,
    kZoomInOtherKeyItem = 3,
    kZoomOutItem = 4,
};
constexpr int16_t kAboutItem = 1;

void zoom_front_document(OktFixed (*step)(OktFixed))
{
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    const OktFixed scale = step(document->zoom);
    // At a zoom limit the step returns the scale it was given, and nothing is set or redrawn.
    if (scale != document->zoom)
        set_view_scale(scale, nullptr);
}

void scripts_and_zoom_pick(int16_t item)
{
    switch (item) {
    case kPlayScriptByKeyItem:
        play_script_by_key();
        break;
    case kZoomInItem:
    case kZoomInOtherKeyItem:
        zoom_front_document(menu_zoom_in_scale);
        break;
    case kZoomOutItem:
        zoom_front_document(menu_zoom_out_scale);
        break;
    default:
        break;
    }
}

} // namespace

OktFixed menu_zoom_in_scale(OktFixed scale)
{
    if (scale > kMenuZoomMaximum - 1)
        return scale;
    // From 1.0, 65536 x 10 / 9 gives 72817. The division drops the remainder, so a step in and a
    // step out need not return to the exact scale.
    return OktFixed(std::min<int64_t>(int64_t(scale) * 10 / 9, kMenuZoomMaximum));
}

OktFixed menu_zoom_out_scale(OktFixed scale)
{
    if (scale <= kMenuZoomMinimum)
        return scale;
    // Near the bottom, 656 x 9 / 10 gives 590, which is raised to 655.
    return OktFixed(std::max<int64_t>(int64_t(scale) * 9 / 10, kMenuZoomMinimum));
}

void menu_command_router(uint32_t menu_key, uint16_t modifiers, CommandSourceControl* palette)
{
    const int16_t menu_id = int16_t(menu_key >> 16);
    const int16_t item = int16_t(menu_key & 0xFFFF);
    if (DynamicMenu* slot = find_dynamic_menu(menu_id))
        dynamic_menu_run_item(slot, menu_key, modifiers, palette);
    else if (menu_id == kMenuProgram && item == kAboutItem)
        about_box(modifiers);
    else if (menu_id == kHelpMenuId)
        (void)handle_help_frame_command(help_menu_frame_command(item));
    else if (menu_id == kScriptsZoomMenuId)
        scripts_and_zoom_pick(item);
    else if (menu_id == kSavedStrokeMenuId)
        select_saved_stroke(item);
    // This comes after the command has run, so changes it made to the menus are included in the
    // one redraw below.
    OktHiliteMenu(0);
    if (menu_bar_dirty) {
        menu_bar_dirty = false;
        OktDrawMenuBar();
    }
}
