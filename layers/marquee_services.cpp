#include "layers/marquee_services.h"

#include <vector>

#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

void render_paths_into_selection(DocumentRecord* document, const OktRect* rect, int16_t mode)
{
    // With no paths, replacing the selection inside the rectangle leaves it
    // unselected there; the other modes add nothing.
    if (document == nullptr || mode != 0)
        return;
    const OktRect canvas{0, 0, document->height, document->width};
    OktRect area;
    if (!OktSectRect(rect != nullptr ? rect : &canvas, &canvas, &area))
        return;
    const std::vector<uint32_t> unselected(size_t(area.right - area.left), 0xFF000000u);
    for (int16_t y = area.top; y < area.bottom; ++y)
        if (!tile_grid_put_row_mask(&document->color_plane, y, area.left, int16_t(area.right - area.left),
                                    unselected.data()))
            return;
}

void clear_paths(DocumentRecord*) {}

bool document_window_full_screen()
{
    return false;
}
