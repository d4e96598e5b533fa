// layers/area_fills_outside.cpp: the fill's area of its target filled
// around a rectangular hole (the paint bucket clicked outside a
// rectangular selection).
#include "layers/area_fills.h"

#include <algorithm>

#include "layers/area_fills_internal.h"
#include "layers/fill_engine.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "shell/general_prefs.h"

using namespace area_fills_detail;

namespace {

// The hole's part of the area, or an empty rectangle when they do not meet.
OktRect hole_in(const OktRect& area, const OktRect& hole)
{
    OktRect inside{};
    if (!OktSectRect(&area, &hole, &inside))
        return OktRect{area.top, area.left, area.top, area.left};
    return inside;
}

} // namespace

bool fill_outside_rect(OktRect hole)
{
    FloaterRecord* target = fill_state.fill_target;
    DocumentRecord* document = fill_state.fill_document;
    if (target == nullptr || document == nullptr)
        return false;
    OktRect area = fill_state.fill_bounds;
    if (!clip_fill_area(target, document, &area))
        return true;
    const OktRect inside = hole_in(area, hole);
    // A hole over the whole area leaves nothing to fill, and no step.
    if (inside.top == area.top && inside.bottom == area.bottom && inside.left == area.left &&
        inside.right == area.right)
        return true;
    AreaFillFrame frame(document, target, fill_source_bit(kFillSourceClone), 0);
    const AreaFillFrame::Start start = frame.begin(area, 1, &open_area_step, kFillUndoLabel);
    if (start != AreaFillFrame::Start::kReady)
        return start == AreaFillFrame::Start::kEmpty;
    const bool colour_only = frame.on_canvas() || get_preserve_transparency();
    uint32_t* source = frame.buffer(0);
    const OktRect& r = frame.area();
    const int16_t width = frame.width();
    auto put = [&](int16_t y, int16_t from, int16_t to) {
        if (to <= from)
            return;
        if (colour_only)
            frame.put_row_color(y, from, int16_t(to - from), source + (from - r.left));
        else
            frame.put_row(y, from, int16_t(to - from), source + (from - r.left));
    };
    for (int16_t y = r.top; y < r.bottom; ++y) {
        frame.source_row(y, r.left, width, source);
        for (int16_t i = 0; i < width; ++i)
            source[i] &= 0x00FFFFFF;
        if (y < inside.top || y >= inside.bottom || inside.left == inside.right) {
            put(y, r.left, r.right);
        } else {
            put(y, r.left, inside.left);
            put(y, inside.right, r.right);
        }
    }
    return true;
}
