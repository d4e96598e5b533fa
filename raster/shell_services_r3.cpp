/*
 * Stores a requested zoom in the front document and rebuilds its view transforms from it, while
 * progress calls and the unit preference get fixed answers.
 */
#include "raster/shell_services_r3.h"

#include "raster/picture.h"
#include "raster/shell_services.h"
#include "raster/view_mapping.h"

int16_t current_tool = 0;

void recompute_view(DocumentRecord* document, uint8_t)
{
    view_transform_set(&document->transforms, document->picture_origin, document->window_origin,
                       document->zoom, document->rotation);
}

void set_view_scale(int32_t zoom, const OktEventRecord*)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || zoom <= 0)
        return;
    // Stored first, because recompute_view reads the zoom back from the document.
    document->zoom = zoom;
    recompute_view(document, 0);
}

void progress_begin(const uint8_t*) {}

bool progress_update(uint16_t, uint8_t)
{
    return false;
}

void progress_end() {}

int16_t general_prefs_unit_setting()
{
    return 1;  // pixels, until the preferences hold the setting
}
