// Pop-up menu controls: the title in a column at the left, then a field
// showing the current item with a drop-down button at its right end. The
// menu itself is the menu module's, reached through the installed hooks.
#include <algorithm>

#include "platform/okt_controls_internal.h"
#include "platform/okt_theme_internal.h"

namespace {

OktPopUpMenuHooks& hooks()
{
    static OktPopUpMenuHooks installed{};
    return installed;
}

int16_t item_count(int16_t menuID)
{
    const OktPopUpMenuHooks& h = hooks();
    return h.countItems ? std::max<int16_t>(h.countItems(menuID), 0) : 0;
}

// The field: the control right of its title's column.
OktRect field_of(const OktControl& c)
{
    OktRect r = c.bounds;
    r.left = int16_t(std::min<int32_t>(r.left + c.popupTitleWidth, r.right));
    return r;
}

} // namespace

void set_popup_menu(OktControl* c, int16_t menuID, int16_t value)
{
    c->popupMenuID = menuID;
    c->minimum = 1;
    c->maximum = item_count(menuID);
    c->value = value;
}

void init_popup(OktControl* c)
{
    c->popupTitleWidth = std::max<int16_t>(c->maximum, 0);
    set_popup_menu(c, c->minimum, 1);
}

void reset_popup_hooks()
{
    hooks() = {};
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
    if (hooks().itemText && c.value >= 1)
        hooks().itemText(c.popupMenuID, c.value, text);
    const OktRect textBox{int16_t(field.top + 1), int16_t(field.left + 2), int16_t(field.bottom - 1),
                          int16_t(button.left - 2)};
    draw_control_text(text, textBox, TextAlign::Centre, dim);
}

// The menu pops up over the field with the current item at its top-left.
int16_t track_popup(OktControl* c)
{
    if (!hooks().select)
        return kOktNoPart;
    set_hilite(c, uint8_t(kOktInMenu));
    const OktRect field = field_of(*c);
    OktPoint at{field.top, field.left};
    OktLocalToGlobal(&at);
    const int16_t choice = hooks().select(c->popupMenuID, at.v, at.h, c->value);
    set_hilite(c, kOktControlActive);
    if (choice < 1 || choice > c->maximum)
        return kOktNoPart;
    OktSetControlValue(c, choice);
    return kOktInMenu;
}

void OktSetPopUpMenuHooks(const OktPopUpMenuHooks* installed)
{
    hooks() = installed ? *installed : OktPopUpMenuHooks{};
}
