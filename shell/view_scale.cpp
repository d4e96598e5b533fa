// shell/view_scale.cpp: the front document's view scale.
#include "shell/view_scale.h"

#include "raster/picture.h"
#include "shell/front_document.h"
#include "shell/view_navigation.h"

void set_view_scale(int32_t zoom, const OktEventRecord*)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || zoom <= 0)
        return;
    document->zoom = zoom;
    recompute_view(document, 0);
}
