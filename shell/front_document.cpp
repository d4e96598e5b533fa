// shell/front_document.cpp: the front document and its view transforms.
#include "shell/front_document.h"

#include "raster/picture.h"
#include "raster/view_mapping.h"

DocumentRecord* g_front_document = nullptr;

DocumentRecord* front_document()
{
    return g_front_document;
}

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
    document->zoom = zoom;
    recompute_view(document, 0);
}

void refresh_window_after_resize(DocumentRecord*) {}
