// palettes/drop_down_view_menu.cpp: the menu behind a pop-up's view button:
// its view-mode items switch the list between views, its other items run
// their commands.
#include "palettes/drop_down_list.h"

#include "palettes/drop_down_internal.h"
#include "palettes/palette_area_internal.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/menu_routing.h"

void CDropDownListControl::ShowViewMenu()
{
    if (view_menu_ == nullptr || window_ == nullptr)
        return;
    OktSetPort(window_);
    DrawViewButton(true);
    const int16_t items = OktCountMenuItems(view_menu_);
    // Menu items count from 1 and the modes follow the offset: with an offset of 2, grid view
    // (mode 2) checks item 4.
    for (int16_t item = 1; item <= items; ++item)
        OktCheckMenuItem(view_menu_, item, item == view_item_offset_ + view_mode_);
    OktPoint at{view_button_.top, view_button_.left};
    OktLocalToGlobal(&at);
    OktSetMenuFont(view_menu_, kPaletteMenuFont, kPaletteMenuFontSize);
    const int32_t choice = OktPopUpMenuSelect(view_menu_, at.v, at.h, 0);
    // Tested again because the window can be gone by the time the menu returns.
    if (window_ != nullptr) {
        OktSetPort(window_);
        DrawViewButton(false);
    }
    // The low word is the item number, 0 when nothing was chosen.
    const auto item = int16_t(choice & 0xFFFF);
    if (item == 0)
        return;
    // An item that is no view mode is refused with 0 and falls through to run as a menu command,
    // after the pop-up has been closed.
    if (SetViewMode(int16_t(item - view_item_offset_)) != 0) {
        SaveGeometry();
        return;
    }
    close_drop_down_popup();
    list_shown_ = 0;
    menu_command_router(uint32_t(choice), 0, nullptr);
}
