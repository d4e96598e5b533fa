// The modulation sources of the screen effects, and their pop-up.
#include "effects/screen_sources.h"

#include "layers/channel_list.h"
#include "mosaic/clone_source.h"
#include "platform/okt_menus.h"

// Translates the screen effects' pop-up numbers into strength sources by a shift of one, which the
// usability test, the source record and the menu's fallback share, so a change to the shift
// reaches them together.
int16_t screen_source_strength(int16_t using_source)
{
    return using_source < kScreenSourceFirst ? kStrengthNothing : int16_t(using_source + 1);
}

bool screen_source_usable(int16_t using_source)
{
    return using_source >= kScreenSourceFirst && strength_source_usable(screen_source_strength(using_source));
}

StrengthSource screen_strength_source(int16_t using_source, FloaterRecord* layer)
{
    StrengthSource source;
    source.using_source = screen_source_strength(using_source);
    source.channel = strength_source_channel(source.using_source);
    source.layer = layer;
    return source;
}

OktMenuHandle screen_source_menu(int16_t menu_id, int16_t* using_source)
{
    OktMenuHandle menu = OktGetMenu(menu_id);
    const bool clone = clone_source_document() != nullptr;
    if (menu != nullptr) {
        (void)append_channel_menu_items(menu);
        if (clone)
            OktEnableMenuItem(menu, kScreenSourceClone);
        else
            OktDisableMenuItem(menu, kScreenSourceClone);
    }
    // The caller's value is corrected even when the menu is missing. The clone source is tested
    // against the same flag that set item 3, so a disabled item is not left chosen.
    if (!screen_source_usable(*using_source) || (*using_source == kScreenSourceClone && !clone))
        *using_source = kScreenSourceFirst;
    return menu;
}
