// script/menu_services.cpp: the stand-ins behind menu_services.h.
#include "script/menu_services.h"

namespace {

// The dispatcher is joined here when it is merged; until then a pick runs
// nothing.
void dispatch_not_joined(const uint8_t*, CommandSourceControl*, uint32_t, uint32_t) {}

void state_text_not_joined(int16_t, uint8_t* text)
{
    text[0] = 0;
}

uint32_t no_last_effect(int)
{
    return 0;
}

} // namespace

MenuCommandLinks& menu_command_links()
{
    static MenuCommandLinks links{dispatch_not_joined, command_enable_rule, command_binding_of_id,
                                  state_text_not_joined, no_last_effect};
    return links;
}

bool menu_bar_dirty = false;

bool menu_pick_awaited()
{
    return false;
}
void set_prefs_page_result(int16_t, int16_t) {}

void palette_menu_item_text(int16_t, uint8_t* text)
{
    text[0] = 0;
}
bool can_clone_from_source()
{
    return false;
}
void palette_item_text(palette_obj*, uint8_t* text)
{
    text[0] = 0;
}
void set_palette_button_title(palette_obj*, const uint8_t*) {}

int32_t filter_plugin_flags(int)
{
    return 0;
}
