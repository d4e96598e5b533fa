// brush/brush_selector_objects.cpp: the Brushes palette's variant label and
// its menu.
#include "brush/brush_selectors.h"

#include "palettes/palette_drawing.h"
#include "palettes/palette_obj.h"
#include "palettes/value_field.h"
#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "shell/label_drawing.h"
#include "shell/menu_routing.h"

namespace {

constexpr int16_t kBrushesPaletteMenu = 540;
constexpr int16_t kBrushesMenuFont = 1;
constexpr int16_t kBrushesMenuFontSize = 9;

} // namespace

bool variant_label_object_draw(palette_obj* object, const OktRect&)
{
    VariantNameLabel* label = VariantNameLabel::Get();
    if (label == nullptr)
        return false;
    // Window and bounds are handed over on every draw, so the shared label follows the object that
    // is being drawn.
    label->SetRect(object->OwnerWindow(), object->bounds);
    label->Draw(true);
    return true;
}

bool brushes_menu_object_draw(palette_obj* object, const OktRect&)
{
    set_field_colors(0x000000);
    draw_score_card_entry(object->bounds, kScoreCardRight);
    // Restores the port's colors so that the black set for the marker does not carry over into
    // later drawing.
    reset_port_colors();
    return true;
}

bool brushes_menu_object_click(palette_obj*, const OktEventRecord& event)
{
    OktMenuHandle menu = OktGetMenuHandle(kBrushesPaletteMenu);
    // A missing menu still counts as a click taken.
    if (menu == nullptr)
        return true;
    OktSetMenuFont(menu, kBrushesMenuFont, kBrushesMenuFontSize);
    // The popup opens on item 1, or on 0 when the menu is empty.
    const int16_t first = OktCountMenuItems(menu) > 0 ? 1 : 0;
    const int32_t choice = OktPopUpMenuSelect(menu, event.where.v, event.where.h, first);
    if (choice == 0)
        return true;
    // In capture mode the choice is only stored and its command does not run; otherwise it is
    // routed with the click's modifiers.
    if (menu_capture_mode)
        captured_menu_choice = uint32_t(choice);
    else
        menu_command_router(uint32_t(choice), event.modifiers, nullptr);
    return true;
}
