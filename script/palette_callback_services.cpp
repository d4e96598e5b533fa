// script/palette_callback_services.cpp: the do-nothing palette callbacks.
#include "script/palette_callback_services.h"

bool palette_draw_nothing(palette_obj*, const OktRect&)
{
    return false;
}

void program_area_draw_nothing(PixelMapHandle, const OktRect&, int16_t) {}

void masked_picture_nothing(palette_obj*) {}

// Writes all four outputs without a null test, so the caller must pass four valid pointers.
void scroll_range_empty(palette_obj*, int16_t* minimum, int16_t* total, int16_t* value, int16_t* visible)
{
    *minimum = 0;
    *total = 0;
    *value = 0;
    *visible = 0;
}

void menu_setup_nothing(PopupBinding*) {}

void slider_change_nothing(DialogSlider*) {}

DialogSlider* slider_attach_nothing(DialogSlider* slider)
{
    // The same pointer goes back, null included, so the caller carries on with the slider it
    // passed.
    return slider;
}
