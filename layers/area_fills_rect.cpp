// layers/area_fills_rect.cpp: a rectangle of a layer or the canvas filled
// with the source at an opacity.
#include "layers/area_fills.h"

#include "layers/area_fills_internal.h"
#include "raster/picture.h"
#include "shell/general_prefs.h"

using namespace area_fills_detail;

bool fill_rect_with_source(FloaterRecord* target, OktRect area, double opacity, uint8_t preview,
                           int16_t label)
{
    uint32_t weight = 0;
    if (target == nullptr || !opacity_weight(opacity, &weight))
        return false;
    // The gradation follows the target; the clone source and the weave lie
    // over the document.
    AreaFillFrame frame(document_of(target), target,
                        fill_source_bit(kFillSourceClone) | fill_source_bit(kFillSourceWeave), preview);
    const AreaFillFrame::Start start = frame.begin(area, 2, &open_area_step, label);
    if (start != AreaFillFrame::Start::kReady)
        return start == AreaFillFrame::Start::kEmpty;
    const bool paint_layer = !frame.on_canvas() && !get_preserve_transparency();
    const bool full = weight >= kFullWeight;
    const int32_t j = int32_t(weight >> 8);
    uint32_t* source = frame.buffer(0);
    uint32_t* old = frame.buffer(1);
    const OktRect& r = frame.area();
    const int16_t width = frame.width();
    for (int16_t y = r.top; y < r.bottom; ++y) {
        if (!full)
            frame.old_row(y, r.left, width, old);
        frame.source_row(y, r.left, width, source);
        if (paint_layer && !full) {
            layer_paint_row(old, source, width, j);
            frame.put_row(y, r.left, width, old);
        } else if (paint_layer) {
            // The full weight writes the source opaque.
            mix_source_into_old(old, source, width, weight);
            frame.put_row(y, r.left, width, source);
        } else {
            mix_source_into_old(old, source, width, weight);
            frame.put_row_color(y, r.left, width, source);
        }
    }
    if (paint_layer && !frame.previewing())
        layer_update_bounds(target, 0);
    return true;
}
