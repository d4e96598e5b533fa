// shell/view_render.cpp: the render state and its entry point.
#include "shell/view_render.h"

uint32_t* g_view_band_buffer = nullptr;
int32_t g_view_band_capacity = 0;
OktPixMap* g_view_band_pixmap = nullptr;
OktRegion* g_view_visible_rgn = nullptr;
CompositeRows g_composite_rows;
OktPoint g_floater_drag_offset;

int32_t view_band_height(int32_t width, int32_t height, int32_t capacity, bool shared)
{
    int32_t band = width * height <= capacity ? height : capacity / width;
    if (shared && (band != height || capacity / width <= 2 * height))
        band >>= 1;
    return band;
}

bool alloc_render_rows(int32_t)
{
    return false;
}

bool render_document_view(DocumentRecord*, const OktRect*, OktRegion*)
{
    return false;
}

bool compose_view_band(DocumentRecord*, uint32_t*, const OktRect&, const ViewTransforms&, bool interrupted,
                       OktRegion*, DocumentRecord*)
{
    return interrupted;
}

bool compose_height_band(DocumentRecord*, uint32_t*, const OktRect&, const ViewTransforms&, bool interrupted,
                         OktRegion*, DocumentRecord*)
{
    return interrupted;
}

void draw_grid_into_band(DocumentRecord*, uint32_t*, const OktRect&) {}

void draw_view_overlays(DocumentRecord*, const OktRect&) {}

void invert_mask_plane(TileGrid*, int16_t, int16_t) {}

int16_t count_tiles_in_rect(const FloaterRecord*, const OktRect*)
{
    return 0;
}
