/*
 * Answers the text layer calls: freeing releases the floater through picture_release, copying
 * gives null, and both conversions report that they are not available and return false,
 * render_text_layers with both its outputs nulled.
 */
#include "text/text_services.h"

#include "raster/picture.h"
#include "shell/alerts.h"

void free_text_layer(FloaterRecord* floater)
{
    picture_release(floater);
}

FloaterRecord* copy_text_layer(FloaterRecord*)
{
    return nullptr;
}

bool render_text_layers(FloaterRecord*, FloaterRecord** first, FloaterRecord** second)
{
    *first = nullptr;
    *second = nullptr;
    report_not_available("Dropping text");
    return false;
}

bool text_to_layers(FloaterRecord*, int16_t)
{
    report_not_available("Converting text to layers");
    return false;
}
