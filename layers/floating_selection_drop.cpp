// layers/floating_selection_drop.cpp: laying the current floater into the
// canvas while it stays (the old drop_floating_selection token): blended
// through its row blender, or its colour pasted over the canvas's mask.
#include <algorithm>

#include "layers/floater_drops.h"
#include "layers/floater_drops_internal.h"
#include "layers/row_compositor_internal.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"

namespace {

constexpr int16_t kUndoLabelDropSelection = 34;

// Takes the colour channels of the floater row, keeping the canvas mask bytes.
void paste_colour_row(uint32_t* canvas, const uint32_t* floater, int16_t count)
{
    for (int32_t i = 0; i < count; ++i)
        canvas[i] = (canvas[i] & 0xFF000000u) | (floater[i] & 0x00FFFFFFu);
}

void blend_row(uint32_t* canvas, const uint32_t* floater, int16_t count)
{
    g_row_blender(canvas, floater, count);
}

// Runs `lay` over each row where the current floater overlaps the canvas.
void lay_current_floater(DocumentRecord* document, void (*lay)(uint32_t*, const uint32_t*, int16_t))
{
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    if (floater == nullptr)
        return;
    const OktRect canvas{0, 0, document->height, document->width};
    OktRect rect;
    if (!OktSectRect(&canvas, &floater->bounds, &rect))
        return;
    const int16_t count = int16_t(rect.right - rect.left);
    const floater_drops::DropRows rows(2, count);
    if (!rows.ok()) {
        alert_message(kAlertNoMemory);
        return;
    }
    if (lay == blend_row)
        select_row_blender(floater);
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        compositor::read_plane_run(&floater->color_plane, y - floater->v, rect.left - floater->h, count,
                                   rows.row(0));
        compositor::read_plane_run(&document->color_plane, y, rect.left, count, rows.row(1));
        lay(rows.row(1), rows.row(0), count);
        (void)tile_grid_put_row(&document->color_plane, y, rect.left, count, rows.row(1));
    }
}

} // namespace

void paste_floater_colour_into_canvas(DocumentRecord* document)
{
    lay_current_floater(document, paste_colour_row);
}

void blend_floater_into_canvas(DocumentRecord* document)
{
    lay_current_floater(document, blend_row);
}

void drop_floating_selection(DocumentRecord* document, bool masked)
{
    if (document == nullptr)
        return;
    const bool opened = undo_begin_canvas_area(document, &document->selection_rect, kUndoLabelDropSelection);
    if (masked)
        blend_floater_into_canvas(document);
    else
        paste_floater_colour_into_canvas(document);
    if (opened)
        undo_close_step();
    document->changed = 1;
    record_drop_floating_selection(masked);
}
