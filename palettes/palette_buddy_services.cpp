// palettes/palette_buddy_services.cpp: no hosted controls yet.
#include "palettes/palette_buddy_services.h"

CPalettedBuddy* make_palette_buddy(quickdraw_rect_object* /*host*/)
{
    return nullptr;
}

void palette_buddy_draw(CPalettedBuddy* /*buddy*/, OktWindowRecord* /*window*/, const OktRect& /*bounds*/) {}

bool palette_buddy_click(CPalettedBuddy* /*buddy*/, OktWindowRecord* /*window*/, const OktRect& /*bounds*/,
                         OktPoint /*point*/, uint32_t /*when*/, uint16_t /*modifiers*/)
{
    return false;
}

void palette_buddy_resize(CPalettedBuddy* /*buddy*/, int16_t /*dh*/, int16_t /*dv*/) {}

void delete_palette_buddy(CPalettedBuddy* /*buddy*/) {}
