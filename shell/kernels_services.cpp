// shell/kernels_services.cpp: stand-ins for shell parts not built yet.
#include "shell/kernels_services.h"

#include "raster/picture.h"

OktPoint document_view_origin(const DocumentRecord& document)
{
    return {document.window_rect.top, document.window_rect.left};
}

void update_scroll_bars(OktWindowRecord*) {}

bool perspective_grid_shown()
{
    return false;
}

void set_grab_cursor() {}
