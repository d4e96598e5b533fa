#include "palettes/radio_btn_object.h"

#include "script/state_radio_groups.h"

radio_btn_object::radio_btn_object(int16_t object_id, PaletteRecord* palette,
                                   PaletteStateRecord* palette_state, const OktRect* rect,
                                   const uint8_t* label)
    : palette_obj(object_id, kRadioBtnObject, kObjClickable, palette, palette_state, rect, label)
{
}

void radio_btn_object::SetIndexValue(int16_t value, bool mode)
{
    palette_radio_select(radio.group, value, mode);
}

void radio_btn_object::SetEnabled(bool enabled, bool mode)
{
    if (radio.group != nullptr) {
        radio_group_set_enabled(enabled, radio.group, mode);
        return;
    }
    radio.disabled = enabled ? 0 : 1;
    Redraw(mode);
}
