/*
 * Gives the text services empty bodies: drawing and selecting do nothing, look and conversion
 * return false.
 */
#include "raster/text_services.h"

void composite_text_row(TextObject*, const float*, uint32_t*, int16_t, int16_t, const OktRect*) {}

bool text_object_look(const TextObject*, TextLook*)
{
    return false;
}

bool text_to_shapes(TextObject*, FloaterRecord*)
{
    return false;
}

void select_all_text(TextObject*) {}
