// The entries of the custom palettes at the end of the custom palettes menu.
#include "palettes/custom_palettes.h"

#include "palettes/custom_palettes_internal.h"
#include "palettes/palette_records.h"
#include "palettes/score_card_object.h"
#include "platform/okt_menus.h"
#include "platform/okt_windows.h"
#include "script/dynamic_menu.h"
#include "toolkit/counted_string.h"

namespace {

constexpr int16_t kCustomPaletteMenu = 200;
constexpr char kToggleCommand[] = "Toggle Custom Palette";

} // namespace

int16_t custom_palette_menu_first_item()
{
    // The fixed items, a separator, then the palettes.
    static int16_t first = 0;
    // The count is taken once and kept, because after the palettes are appended it would include
    // them and move the start. With five fixed items it gives 7: the separator is item 6 and the
    // first palette item 7. A missing menu returns 0 uncached, so a later call tries again.
    if (first == 0) {
        OktMenuHandle menu = OktGetMenuHandle(kCustomPaletteMenu);
        if (menu == nullptr)
            return 0;
        first = static_cast<int16_t>(OktCountMenuItems(menu) + 2);
    }
    return first;
}

bool custom_palette_shown(const score_card_object* card)
{
    // A card without an owner or a window counts as hidden, whatever its own flag says.
    const OktWindowRecord* window = card->owner != nullptr ? card->owner->window : nullptr;
    return card->shown != 0 && window != nullptr && window->visible;
}

void rebuild_custom_palette_menu()
{
    OktMenuHandle menu = OktGetMenuHandle(kCustomPaletteMenu);
    const int16_t first = custom_palette_menu_first_item();
    if (menu == nullptr || first == 0)
        return;
    // Deleting from the end keeps the numbers of the remaining items valid; the last one deleted
    // is the separator at first - 1.
    for (int16_t item = OktCountMenuItems(menu); item >= first - 1; --item) {
        dynamic_menu_delete_item(kCustomPaletteMenu, item);
        OktDeleteMenuItem(menu, item);
    }
    static constexpr uint8_t kSeparator[] = "\x02(-";
    static constexpr uint8_t kPlaceholder[] = "\x01x";
    OktAppendMenu(menu, kSeparator);
    dynamic_menu_insert_item(kCustomPaletteMenu, static_cast<int16_t>(first - 1), "");
    int16_t item = first;
    for (const score_card_object* card : existing_custom_palettes()) {
        OktAppendMenu(menu, kPlaceholder);
        // The name is set separately so that OktAppendMenu does not interpret characters such as
        // those in "(-".
        OktSetMenuItemText(menu, item, card->name);
        dynamic_menu_insert_item(kCustomPaletteMenu, item, kToggleCommand);
        OktCheckMenuItem(menu, item, custom_palette_shown(card));
        ++item;
    }
}
