// shell/document_input_hits.cpp: the handle hit test of rectangles such as
// the crop rectangle, and the perspective grid's hit test and drag.
#include <cstdlib>

#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/app_cursors.h"
#include "shell/document_input.h"
#include "shell/document_input_internal.h"
#include "shell/front_document.h"
#include "shell/input_services.h"

namespace {

// Finds which part of a rectangle or of the perspective grid lies under a point, and drags the
// grid part that was found. The rectangle test is a pure calculation in 16.16 picture coordinates.
// The grid drag asks perspective_grid_hit once for a part number, then keeps control until the
// button is up, storing each new mouse position under that number and redrawing. The part numbers
// link the hit test, the cursor choice and the store, so they must change together.
constexpr int16_t kGridHitPixels = 10;
constexpr int16_t kCrossPointCursor = 216;
constexpr int16_t kVerticalCursor = 119;
constexpr int16_t kHorizontalCursor = 118;
constexpr int16_t kForbiddenCursor = 160;

bool near(int16_t a, int16_t b)
{
    // The subtraction is done in int, so distant int16_t values cannot overflow.
    return std::abs(a - b) <= kGridHitPixels;
}

int16_t grid_part_cursor(int16_t part)
{
    switch (part) {
    case 1:
    case 2:
        return kCrossPointCursor;
    case 3:
    case 5:
        return kVerticalCursor;
    case 4:
        return kHorizontalCursor;
    default:
        return kForbiddenCursor;
    }
}

} // namespace

int16_t rect_handle_hit(const DocumentRecord* document, OktPoint point, const OktRect& rect,
                        int16_t tolerance)
{
    if (document == nullptr || rect.right == rect.left || rect.bottom == rect.top || document->zoom <= 0)
        return 0;
    // Turns the tolerance from window pixels into 16.16 picture units, so the handles keep their
    // size on screen: 4 at zoom 0x10000 gives 4.0 picture pixels, at 0x20000 it gives 2.0. The
    // shift needs 64 bits.
    const int64_t t = (int64_t(tolerance) << 32) / document->zoom;
    const FixedPoint p = picture_window_point_to_fixed(*document, point);
    const int64_t h = p.x, v = p.y;
    const int64_t left = int64_t(rect.left) << 16, right = int64_t(rect.right) << 16;
    const int64_t top = int64_t(rect.top) << 16, bottom = int64_t(rect.bottom) << 16;
    if (h < left - t || h >= right + t || v < top - t || v >= bottom + t)
        return 0;
    const bool near_left = h < left + t, near_right = h >= right - t;
    const bool near_top = v < top + t, near_bottom = v >= bottom - t;
    // Handles count clockwise from 1 at the top left to 8 at the left edge, with 9 for the inside.
    // Left and top are tested first, so they win when a small rectangle is within the tolerance of
    // both opposite edges.
    if (near_left)
        return near_top ? 1 : near_bottom ? 7 : 8;
    if (near_right)
        return near_top ? 3 : near_bottom ? 5 : 4;
    if (near_top)
        return 2;
    return near_bottom ? 6 : 9;
}

int16_t perspective_grid_hit(const OktEventRecord* event)
{
    const PerspectiveGridPoints& grid = perspective_grid_points();
    const DocumentRecord* document = front_document();
    if (!grid.enabled || !grid.overlay_shown || document == nullptr)
        return 6;
    const OktPoint p = picture_window_to_picture_point(*document, event->where);
    const OktPoint first = grid.first_point, second = grid.second_point;
    // Points come before lines, because a click near a point is also near the lines through it.
    // The distance is in picture pixels, so the reach on screen grows with the zoom.
    if (grid.second_point_used && near(p.h, second.h) && near(p.v, second.v))
        return 1;
    if (near(p.h, first.h) && near(p.v, first.v))
        return 2;
    if (near(p.v, second.v))
        return 3;
    if (grid.second_point_used && near(p.h, second.h))
        return 4;
    if (near(p.v, first.v))
        return 5;
    return 6;
}

void perspective_grid_store(int16_t part, OktPoint image_point)
{
    PerspectiveGridPoints& grid = perspective_grid_points();
    switch (part) {
    case 1:
        grid.second_point = image_point;
        break;
    case 2:
        grid.first_point = image_point;
        break;
    case 3:
        // A line part changes one coordinate and keeps the other.
        grid.second_point.v = image_point.v;
        break;
    case 4:
        grid.second_point.h = image_point.h;
        break;
    case 5:
        grid.first_point.v = image_point.v;
        break;
    default:
        break;
    }
}

void perspective_grid_drag(OktEventRecord* event)
{
    // The part is chosen once, so crossing another line during the drag does not switch to it.
    const int16_t part = perspective_grid_hit(event);
    if (const OktCursor* cursor = load_cursor(grid_part_cursor(part)))
        OktSetCursor(cursor);
    const DocumentRecord* document = front_document();
    if (part == 6 || document == nullptr)
        return;
    OktPoint last = event->where;
    while (OktStillDown()) {
        OktPoint mouse;
        OktGetMouse(&mouse);
        // A click without movement stores nothing. After a move the part takes the mouse position
        // itself: a line at v 100 grabbed at 107 and moved to 108 lands on 108.
        if (mouse == last)
            continue;
        last = mouse;
        perspective_grid_store(part, picture_window_to_picture_point(*document, mouse));
        redraw_perspective_grid();
    }
}
