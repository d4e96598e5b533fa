// script/menu_services.cpp: the stand-ins behind menu_services.h.
#include "script/menu_services.h"

#include "script/dispatch_services.h"
#include "shell/function_keys.h"

namespace {

void state_text_not_joined(int16_t, uint8_t* text)
{
    // A zero first byte is enough to make the text empty; the rest of the buffer is left as it
    // was.
    text[0] = 0;
}

// The dispatcher's services keep the menu keys set_last_effect remembers.
uint32_t remembered_effect_key(int which)
{
    return dispatch_services().last_effect_menu_key(which);
}

} // namespace

MenuCommandLinks& menu_command_links()
{
    // Built on the first call and shared by reference, so a replaced member stays in force for
    // later callers. The initialisers are positional and must keep the member order of
    // MenuCommandLinks.
    static MenuCommandLinks links{dispatch_named_command, command_enable_rule, command_binding_of_id,
                                  state_text_not_joined, remembered_effect_key};
    return links;
}

bool menu_bar_dirty = false;

bool menu_pick_awaited()
{
    return function_key_page_open != 0;
}

void set_prefs_page_result(int16_t menu_id, int16_t item)
{
    capture_menu_choice(menu_id, item);
}

void set_palette_button_title(palette_obj*, const uint8_t*) {}

int32_t filter_plugin_flags(int)
{
    return 0;
}
