#include "palettes/rect_rb_icon_object.h"

#include "palettes/palette_records.h"
#include "script/state_radio_groups.h"

rect_rb_icon_object::rect_rb_icon_object(int16_t object_id, PaletteRecord* palette,
                                         PaletteStateRecord* palette_state, const OktRect* rect,
                                         const uint8_t* label)
    : rect_rb_icon_object(object_id, kRectRbIconObject, palette, palette_state, rect, label)
{
}

rect_rb_icon_object::rect_rb_icon_object(int16_t object_id, int16_t object_type, PaletteRecord* palette,
                                         PaletteStateRecord* palette_state, const OktRect* rect,
                                         const uint8_t* label)
    : palette_obj(object_id, object_type, kObjClickable, palette, palette_state, rect, label)
{
}

void rect_rb_icon_object::SetIndexValue(int16_t value, bool mode)
{
    palette_radio_select(radio.group, value, mode);
    palette_radio_select(radio.switch_group, int16_t(value + 1), mode);
}

void rect_rb_icon_object::SetEnabled(bool enabled, bool mode)
{
    if (radio.disabled == (enabled ? 0 : 1))
        return;
    if (radio.group != nullptr) {
        radio_group_set_enabled(enabled, radio.group, mode);
        return;
    }
    radio.disabled = enabled ? 0 : 1;
    Redraw(mode);
}

rect_rb_icon_X_object::rect_rb_icon_X_object(int16_t object_id, PaletteRecord* palette,
                                             PaletteStateRecord* palette_state, const OktRect* rect,
                                             const uint8_t* label)
    : rect_rb_icon_object(object_id, kRectRbIconXObject, palette, palette_state, rect, label)
{
}
