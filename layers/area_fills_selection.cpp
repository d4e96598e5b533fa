// layers/area_fills_selection.cpp: the source laid through the canvas
// selection mask, each pixel taking the fill by how much it is selected.
#include "layers/area_fills.h"

#include "layers/area_fills_internal.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "shell/general_prefs.h"

using namespace area_fills_detail;

namespace {

// The canvas or a layer that keeps its transparency: only colours change,
// by the mask and then by the opacity.
void through_mask_colors(const uint32_t* old, uint32_t* source, const uint32_t* mask, int16_t count,
                         bool inverted, uint32_t weight)
{
    const bool full = weight >= kFullWeight;
    for (int16_t i = 0; i < count; ++i) {
        const uint32_t d = inverted ? 255 - (mask[i] >> 24) : mask[i] >> 24;
        if (d == 255 || weight == 0) {
            source[i] = old[i];
            continue;
        }
        const uint32_t laid = full ? source[i] : mix_colors_dithered(source[i], old[i], 65536 - weight);
        source[i] = d == 0 ? laid : mix_colors_dithered(old[i], laid, 65535 - 257 * d);
    }
}

// A layer with preserve transparency off: the layer paint rule at the
// selected share of the opacity.
void through_mask_paint(uint32_t* old, const uint32_t* source, const uint32_t* mask, int16_t count,
                        bool inverted, uint32_t weight)
{
    const bool full = weight >= kFullWeight;
    for (int16_t i = 0; i < count; ++i) {
        const uint32_t d = inverted ? 255 - (mask[i] >> 24) : mask[i] >> 24;
        if (d == 255 || weight == 0)
            continue;
        uint32_t e = 255 - d;
        if (!full)
            e = (e * weight + 32768) >> 16;
        old[i] = layer_paint_pixel(old[i], source[i], int32_t(e));
    }
}

} // namespace

bool fill_through_selection(FloaterRecord* target, OktRect area, int16_t sense, double opacity,
                            uint8_t preview, int16_t label)
{
    uint32_t weight = 0;
    if (target == nullptr || !opacity_weight(opacity, &weight))
        return false;
    DocumentRecord* document = document_of(target);
    AreaFillFrame frame(document, target,
                        fill_source_bit(kFillSourceClone) | fill_source_bit(kFillSourceWeave), preview);
    const AreaFillFrame::Start start = frame.begin(area, 3, &open_area_step, label);
    if (start != AreaFillFrame::Start::kReady)
        return start == AreaFillFrame::Start::kEmpty;
    const bool paint_layer = !frame.on_canvas() && !get_preserve_transparency();
    const bool inverted = sense != 0;
    uint32_t* source = frame.buffer(0);
    uint32_t* old = frame.buffer(1);
    uint32_t* mask = frame.buffer(2);
    const OktRect& r = frame.area();
    const int16_t width = frame.width();
    const int16_t dh = frame.on_canvas() ? 0 : target->h, dv = frame.on_canvas() ? 0 : target->v;
    for (int16_t y = r.top; y < r.bottom; ++y) {
        frame.old_row(y, r.left, width, old);
        // The area lies inside the document, so the canvas row is whole; a
        // tile that cannot be read leaves the row unselected.
        for (int16_t i = 0; i < width; ++i)
            mask[i] = inverted ? 0 : 0xFF000000;
        (void)tile_grid_get_row(&document->color_plane, int16_t(y + dv), int16_t(r.left + dh), width, mask);
        frame.source_row(y, r.left, width, source);
        if (paint_layer) {
            through_mask_paint(old, source, mask, width, inverted, weight);
            frame.put_row(y, r.left, width, old);
        } else {
            through_mask_colors(old, source, mask, width, inverted, weight);
            frame.put_row_color(y, r.left, width, source);
        }
    }
    if (paint_layer && !frame.previewing())
        layer_update_bounds(target, 0);
    return true;
}
