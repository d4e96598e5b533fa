// The layer adjuster's rubber band, which selects the floaters it meets,
// and the outlines a drag draws.
#include <algorithm>
#include <cstdlib>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_adjuster.h"
#include "layers/layer_adjuster_internal.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/dialog_controls.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

// The points may come in either order: min and max sort them, so a drag up or to the left still
// gives a proper rect. From (h 50, v 40) to (h 20, v 70) the result is top 40, left 20, bottom 70,
// right 50.
OktRect rubber_band_rect(OktPoint a, OktPoint b)
{
    return OktRect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

// Drawn by inverting, so drawing it again erases it.
void invert_band(OktPoint a, OktPoint b)
{
    const OktRect r = rubber_band_rect(a, b);
    OktPenNormal();
    OktPenMode(kOktPatXor);
    OktFrameRect(&r);
    OktPenNormal();
}

// The comparisons are strict, so rects that only touch along an edge do not meet: a right side of
// 20 against a left side of 20 is a miss.
bool meets(const OktRect& a, const OktRect& b)
{
    return a.left < b.right && a.top < b.bottom && b.left < a.right && b.top < a.bottom;
}

// Recurses into expanded groups and tests their children one by one, without flagging the group
// itself; a collapsed group is tested by its own bounds like a plain floater.
void select_in(DocumentRecord* document, FloaterRecord* container, const OktRect& rect, uint8_t extend)
{
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        if (floater->type == kFloaterGroup && floater->expanded) {
            select_in(document, floater, rect, extend);
            continue;
        }
        if ((floater->flags & (kFloaterHidden | kFloaterLocked)) != 0 || !meets(floater->bounds, rect))
            continue;
        // With `extend` a floater already selected is switched off; otherwise it is switched on.
        // Floaters the rect misses keep their flag, as nothing here deselects them.
        floater->selected = extend && floater->selected ? 0 : 1;
        update_dynamic_floaters_above(document, floater);
    }
}

// The XOR outline through the window points of the floater's corners.
void draw_outline(DocumentRecord* document, const FloaterRecord* floater)
{
    FixedPoint c[4];
    picture_rect_corners_to_window(*document, floater->bounds, c);
    const OktRect clip = document->window_rect;
    OktClipRect(&clip);
    OktPenNormal();
    OktPenMode(kOktPatXor);
    // Corners (left, top), (right, top), (left, bottom), (right, bottom): drawn round.
    const int order[] = {0, 1, 3, 2, 0};
    // The mapped corners are 16.16 fixed point, so the shift keeps the whole window pixels.
    OktMoveTo(int16_t(c[order[0]].x >> 16), int16_t(c[order[0]].y >> 16));
    for (int i = 1; i < 5; ++i)
        OktLineTo(int16_t(c[order[i]].x >> 16), int16_t(c[order[i]].y >> 16));
    OktPenNormal();
}

} // namespace

void select_floaters_in_rect(DocumentRecord* document, const OktRect& rect, uint8_t extend)
{
    if (document == nullptr)
        return;
    // The document is itself the root container, so it is passed as both. The flags must be set
    // before a current floater is chosen from them.
    select_in(document, document, rect, extend);
    make_first_selected_floater_current(document);
    update_menus();
    rebuild_channel_list();
    refresh_layer_palettes();
}

void rubber_band_select_floaters(OktEventRecord* event, uint8_t extend)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return;
    AdjusterPortScope port(document->window);
    const OktPoint anchor = event->where;
    OktPoint corner = anchor;
    bool drawn = false;
    for (;;) {
        OktPoint point{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &point, &kind);
        // Erasing by XOR needs the very points last drawn, so the old band goes before `corner`
        // changes. This also runs on the release, which leaves no band on screen.
        if (drawn)
            invert_band(anchor, corner);
        corner = point;
        if (kind != kTrackMouseMoved)
            break;
        invert_band(anchor, corner);
        drawn = true;
    }
    // Both sides must be short for the band to be dropped: 2 x 2 stops here, 2 x 40 goes on.
    if (std::abs(corner.h - anchor.h) < kRubberBandMinimum &&
        std::abs(corner.v - anchor.v) < kRubberBandMinimum)
        return;
    const OktRect window_rect = rubber_band_rect(anchor, corner);
    // Floater bounds are in picture coordinates and the band in window ones, so it is converted
    // before the test.
    select_floaters_in_rect(document, picture_window_rect_to_picture_rect(*document, window_rect), extend);
}

void drag_target_window(OktWindowRecord** out)
{
    *out = g_layer_drag.target_window;
}

void draw_floater_drag_outline(FloaterRecord* floater)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || floater == nullptr)
        return;
    OktWindowRecord* window =
        g_layer_drag.target_window != nullptr ? g_layer_drag.target_window : document->window;
    if (window == nullptr)
        return;
    AdjusterPortScope port(window);
    draw_outline(document, floater);
}

void highlight_library_drop_target(uint8_t)
{
    // The portfolio's item area is not there yet: a drag never reaches it,
    // so there is no target to frame.
}
