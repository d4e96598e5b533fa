#include "palettes/popup_object.h"

popup_object::popup_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                           const OktRect* rect, const uint8_t* label)
    : palette_obj(object_id, kPopupObject, kObjClickable, palette, palette_state, rect, label)
{
}
