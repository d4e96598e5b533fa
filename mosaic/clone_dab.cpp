// mosaic/clone_dab.cpp: the cloning code's part of each dab: the colour well
// filled from the mapped clone source, the clone-layer steps (no clone layer
// exists) and the ploughed depth block of impasto.
#include "mosaic/clone_stroke.h"

#include <algorithm>
#include <vector>

#include "brush/dab_methods.h"
#include "brush/stroke_state.h"
#include "media/impasto_deposit.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_rows.h"
#include "mosaic/clone_source.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"

namespace {

// The dab's rectangle cut to the target; false when nothing is left.
bool dab_rect_on_target(const DabMask* mask, OktPoint position, const FloaterRecord* target, OktRect* rect)
{
    klwMapDabRect(mask, position, rect);
    rect->top = std::max<int16_t>(rect->top, 0);
    rect->left = std::max<int16_t>(rect->left, 0);
    rect->bottom = std::min<int16_t>(rect->bottom, target->height);
    rect->right = std::min<int16_t>(rect->right, target->width);
    return rect->top < rect->bottom && rect->left < rect->right;
}

// Where a target pixel lies in the document: a layer's at its origin.
OktPoint document_origin(const FloaterRecord* target)
{
    if (target == stroke_document)
        return {};
    return OktPoint{target->v, target->h};
}

// The ploughed depth block and the previous plough dab's position.
struct PlowBlock {
    std::vector<uint32_t> cells;
    OktPoint previous;
    bool has_previous = false;
};
PlowBlock g_plow;

} // namespace

void clone_dab_prepare(OktPoint)
{
    g_plow.has_previous = false; // the first dab of a stroke has no motion to average along
}

void clone_dab_span(OktPoint position, const DabMask* mask)
{
    color_well = {};
    const FloaterRecord* target = stroke_target_layer;
    uint32_t* buffer = nullptr;
    uint8_t* scratch = nullptr;
    int16_t height = 0, width = 0, row_length = 0;
    klwGetDabBuffer(&buffer, &height, &width, &scratch, &row_length);
    OktRect rect;
    if (clone_source_document() == nullptr || target == nullptr || buffer == nullptr || mask == nullptr ||
        !dab_rect_on_target(mask, position, target, &rect))
        return;
    const auto rows = int16_t(rect.bottom - rect.top), columns = int16_t(rect.right - rect.left);
    if (rows > height || columns > width)
        return; // the work buffer holds the largest dab: a larger one is not a dab of this brush
    // The jitter moves the source point of the current dab (pair 1 over pair 0).
    const OktPoint origin = document_origin(target);
    const int32_t dh = int32_t(origin.h) + clone_offsets[1].h - clone_offsets[0].h;
    const int32_t dv = int32_t(origin.v) + clone_offsets[1].v - clone_offsets[0].v;
    for (int16_t y = 0; y < rows; ++y)
        read_clone_source_row(int16_t(rect.top + y + dv), int16_t(rect.left + dh), columns,
                              buffer + y * width);
    color_well = ColorWellRows{buffer, width, rect};
}

FloaterRecord* clone_dab_layer()
{
    return nullptr;
}

void clone_dab_render(OktPoint, const DabMask*) {}
void clone_dab_mask(OktPoint, const DabMask*) {}
void clone_dab_render_point(OktPoint, const DabMask*) {}

void impasto_plow_dab(OktPoint position, const DabMask* mask)
{
    depth_well = {};
    FloaterRecord* target = stroke_target_layer;
    OktRect rect;
    if (target == nullptr || !target->third_plane.valid || mask == nullptr ||
        !dab_rect_on_target(mask, position, target, &rect))
        return;
    const int32_t rows = rect.bottom - rect.top, columns = rect.right - rect.left;
    g_plow.cells.resize(size_t(rows) * size_t(columns));
    uint32_t* block = g_plow.cells.data();
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* row = block + y * columns;
        klwGetRow(target, kKlwPlaneThird, int16_t(rect.top + y), rect.left, int16_t(columns), row);
        impasto_depth_bias_row(row, columns);
    }
    if (g_plow.has_previous)
        impasto_depth_directional_average(block, columns, rows, columns, position.v - g_plow.previous.v,
                                          position.h - g_plow.previous.h);
    g_plow.previous = position;
    g_plow.has_previous = true;
    depth_well = ColorWellRows{block, columns, rect};
}
