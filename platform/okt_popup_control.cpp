// Pop-up menu controls: the title in a column at the left, then a field
// showing the current item with a drop-down button at its right end; a click
// pops the menu up over the field.
#include <algorithm>

#include "platform/okt_controls_internal.h"
#include "platform/okt_menus.h"
#include "platform/okt_theme_internal.h"

namespace {

// The field: the control right of its title's column.
OktRect field_of(const OktControl& c)
{
    OktRect r = c.bounds;
    r.left = int16_t(std::min<int32_t>(r.left + c.popupTitleWidth, r.right));
    return r;
}

} // namespace

void release_popup_menu(OktControl* c)
{
    if (c->popupOwnsMenu)
        OktDisposeMenu(c->popupMenu);
    c->popupMenu = nullptr;
    c->popupOwnsMenu = false;
}

void set_popup_menu(OktControl* c, OktMenuHandle menu, bool owned, int16_t value)
{
    if (menu != c->popupMenu)
        release_popup_menu(c);
    c->popupMenu = menu;
    c->popupOwnsMenu = owned;
    c->minimum = 1;
    c->maximum = OktCountMenuItems(menu);
    c->value = value;
}

// The menu is the installed one of the id when there is one; otherwise it is
// made from its resource and installed for as long as the pop-up lives.
void init_popup(OktControl* c)
{
    const int16_t menuID = c->minimum;
    c->popupTitleWidth = std::max<int16_t>(c->maximum, 0);
    OktMenuHandle menu = OktGetMenuHandle(menuID);
    const bool made = !menu;
    if (made) {
        menu = OktGetMenu(menuID);
        OktInsertMenu(menu, kOktHierMenu);
    }
    set_popup_menu(c, menu, made && menu, 1);
}

void draw_popup(const OktControl& c)
{
    const bool dim = control_inactive(c);
    const OktRect field = field_of(c);
    if (c.popupTitleWidth > 0) {
        const OktRect column{c.bounds.top, c.bounds.left, c.bounds.bottom, field.left};
        OktEraseRect(&column);
        draw_control_text(c.title, column, TextAlign::Left, dim);
    }
    theme_draw_part(kOktThemeEditClass, kOktThemeEditFieldPart, ThemeLook{.disabled = dim}, field);
    const int16_t height = int16_t(field.bottom - field.top);
    const OktRect button{int16_t(field.top + 2), int16_t(field.right - height + 2), int16_t(field.bottom - 1),
                         int16_t(field.right - 1)};
    theme_draw_part(kOktThemeComboBoxClass, kOktThemeDropDownPart,
                    ThemeLook{.pressed = c.hilite == kOktInMenu, .disabled = dim}, button);
    uint8_t text[256] = {};
    OktGetMenuItemText(c.popupMenu, c.value, text);
    const OktRect textBox{int16_t(field.top + 1), int16_t(field.left + 2), int16_t(field.bottom - 1),
                          int16_t(button.left - 2)};
    draw_control_text(text, textBox, TextAlign::Centre, dim);
}

// The menu pops up with the current item over the field's top-left.
int16_t track_popup(OktControl* c)
{
    if (OktCountMenuItems(c->popupMenu) == 0)
        return kOktNoPart;
    set_hilite(c, uint8_t(kOktInMenu));
    const OktRect field = field_of(*c);
    OktPoint at{field.top, field.left};
    OktLocalToGlobal(&at);
    const int32_t choice = OktPopUpMenuSelect(c->popupMenu, at.v, at.h, c->value);
    set_hilite(c, kOktControlActive);
    // A submenu's item is not one of the pop-up's.
    if (choice == 0 || int16_t(choice >> 16) != (*c->popupMenu)->menuID)
        return kOktNoPart;
    OktSetControlValue(c, int16_t(choice & 0xFFFF));
    return kOktInMenu;
}
