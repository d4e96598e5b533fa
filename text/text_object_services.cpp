/*
 * Ignores the owner passed in: the scale is always 1 and redraw requests do nothing.
 */
#include "text/text_object_services.h"

float text_object_view_scale(const TextObject*)
{
    return 1.0f;
}

void text_object_redraw(TextObject*, const FloatRect&) {}
