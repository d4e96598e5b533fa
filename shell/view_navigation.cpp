// shell/view_navigation.cpp: the view transforms of a document.
#include "shell/view_navigation.h"

#include "raster/picture.h"
#include "raster/view_mapping.h"

void recompute_view(DocumentRecord* document, uint8_t)
{
    view_transform_set(&document->transforms, document->picture_origin, document->window_origin,
                       document->zoom, document->rotation);
}
