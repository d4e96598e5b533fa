#include "palettes/slider_object.h"

slider_object::slider_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                             const OktRect* rect, const uint8_t* label)
    : palette_obj(object_id, kSliderObject, kObjClickable, palette, palette_state, rect, label)
{
}

void slider_object::SetLabel(const uint8_t*) {}
