// shell/document_input_clone.cpp: the clone source and destination points:
// their markers, the hit tests and the drags.
#include "mosaic/clone_points.h"
#include "platform/okt_events.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/document_input.h"
#include "shell/document_input_internal.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/input_services.h"
#include "shell/window_object_internal.h"

// Lets the user place, hit and drag the clone source and destination points in the front
// document's window, and draws their markers. One body serves both lists, picked by a `source`
// argument. A click either goes on to clone_source_click or records the point it hit and raises
// one of the two flags below. Each drag step then puts that point under the mouse, and the end
// step clears the flag and reports the total movement. The flags and a single ClonePointDrag
// record carry the drag from call to call, so a drag step without a preceding hit has no point to
// move.
uint8_t clone_source_point_drag = 0;
uint8_t clone_destination_point_drag = 0;

namespace {

constexpr int32_t kCloneHitPixels = 10;
constexpr int16_t kMarkerHalf = 3; // markers are 7 x 7 boxes centred on the point

// The drag in progress: which point and where it was when the drag began.
struct ClonePointDrag {
    // Position in the list that the raised flag names; -1 before the first drag and after a
    // completed one.
    int16_t index = -1;
    ClonePoint start;
};
ClonePointDrag& clone_drag()
{
    static ClonePointDrag drag;
    return drag;
}

ClonePoint* point_list(bool source)
{
    ClonePoints& points = clone_points();
    return source ? points.source : points.destination;
}

int16_t point_count(bool source)
{
    const ClonePoints& points = clone_points();
    return source ? points.source_count : points.destination_count;
}

OktPoint window_point_of(const DocumentRecord& document, const ClonePoint& point)
{
    return picture_to_window_point(document, OktPoint{point.v, point.h});
}

// The nearest point within 10 window pixels of the event's point; a later
// point wins on an equal distance.
int16_t hit_clone_point(const OktEventRecord* event, bool source)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return -1;
    const ClonePoint* list = point_list(source);
    int16_t nearest = -1;
    // Starting from the limit makes the comparison below the range check as well: offsets of 6 and
    // 8 give 36 + 64 = 100 and hit, 8 and 8 give 128 and miss.
    int32_t nearest_distance = kCloneHitPixels * kCloneHitPixels;
    for (int16_t i = 0; i < point_count(source); ++i) {
        const OktPoint p = window_point_of(*document, list[i]);
        const int32_t dh = p.h - event->where.h;
        const int32_t dv = p.v - event->where.v;
        const int32_t distance = dh * dh + dv * dv;
        if (distance <= nearest_distance) {
            nearest = i;
            nearest_distance = distance;
        }
    }
    return nearest;
}

void draw_marker_list(const DocumentRecord& document, bool source)
{
    const ClonePoint* list = point_list(source);
    const int16_t count = point_count(source);
    for (int16_t i = 0; i < count; ++i) {
        const OktPoint p = window_point_of(document, list[i]);
        // The + 1 is needed because the right and bottom edges lie outside a rectangle: a point at
        // h 50 gives 47 to 54, seven pixels.
        const OktRect box{int16_t(p.v - kMarkerHalf), int16_t(p.h - kMarkerHalf),
                          int16_t(p.v + kMarkerHalf + 1), int16_t(p.h + kMarkerHalf + 1)};
        if (source)
            OktPaintRect(&box);
        else
            OktFrameRect(&box);
        if (i > 0) {
            const OktPoint previous = window_point_of(document, list[i - 1]);
            OktMoveTo(previous.h, previous.v);
            OktLineTo(p.h, p.v);
        }
    }
    // From four points on, the chain is closed into a ring; two or three points stay an open line.
    if (count >= 4) {
        const OktPoint first = window_point_of(document, list[0]);
        const OktPoint last = window_point_of(document, list[count - 1]);
        OktMoveTo(last.h, last.v);
        OktLineTo(first.h, first.v);
    }
}

// The dragged point follows the mouse.
void drag_clone_point(bool source)
{
    DocumentRecord* document = front_document();
    OktWindowRecord* window = front_document_window();
    const int16_t index = clone_drag().index;
    // Checked at every step, so an index beyond the list's present count moves nothing.
    if (document == nullptr || window == nullptr || index < 0 || index >= point_count(source))
        return;
    OktSetPort(window);
    OktPoint mouse;
    OktGetMouse(&mouse);
    const ClonePoint moved = clone_point_at(picture_window_point_to_fixed(*document, mouse));
    ClonePoint& point = point_list(source)[index];
    // With h and v unchanged the marker would not move; the stored x and y are then left alone
    // too.
    if (moved.h == point.h && moved.v == point.v)
        return;
    // The markers are drawn in XOR mode, so the two calls cancel out wherever nothing moved and
    // change just the dragged marker and its lines. The assignment has to stay between them.
    draw_clone_point_markers();
    point = moved;
    draw_clone_point_markers();
}

void end_clone_point_drag(bool source, uint8_t& flag)
{
    // The flag and the markers are settled before the index check, so the drag ends even when its
    // index is no longer valid.
    flag = 0;
    clone_points().markers_shown = 1;
    invalidate_document_windows();
    ClonePointDrag& drag = clone_drag();
    if (drag.index < 0 || drag.index >= point_count(source))
        return;
    const ClonePoint& point = point_list(source)[drag.index];
    // The start was copied at the click, so the offsets cover the whole drag and not its last
    // step.
    clone_point_moved(source, drag.index, point.x - drag.start.x, point.y - drag.start.y);
    drag.index = -1;
}

} // namespace

int16_t hit_clone_source_point(const OktEventRecord* event)
{
    return hit_clone_point(event, true);
}

int16_t hit_clone_destination_point(const OktEventRecord* event)
{
    return hit_clone_point(event, false);
}

// Inverts the pixels of both lists' markers: a second call with the same points and view takes
// away what the first one drew.
void draw_clone_point_markers()
{
    const DocumentRecord* document = front_document();
    OktWindowRecord* window = front_document_window();
    if (document == nullptr || window == nullptr)
        return;
    OktSetPort(window);
    OktRect area{};
    document_view_origin(document, &area);
    OktClipRect(&area);
    OktPenNormal();
    OktPenMode(kOktPatXor);
    draw_marker_list(*document, true);
    draw_marker_list(*document, false);
    OktPenNormal();
    // The clip becomes the whole port rectangle, whatever it was before the call.
    OktClipRect(&window->portRect);
}

void clone_points_click(WindowObject* object, OktEventRecord* event, bool source)
{
    draw_clone_point_markers();
    const int16_t index = source ? hit_clone_source_point(event) : hit_clone_destination_point(event);
    if (index < 0) {
        clone_source_click(event, source);
        invalidate_document_windows();
    } else {
        clone_points().markers_shown = 0;
        invalidate_document_windows();
        OktSetPort(object->window);
        ClonePointDrag& drag = clone_drag();
        drag.index = index;
        // A copy, since the drag steps overwrite the list entry itself.
        drag.start = point_list(source)[index];
        (source ? clone_source_point_drag : clone_destination_point_drag) = 1;
        set_arrow_cursor();
    }
    set_tracking_byte(object, true);
}

void drag_clone_source_point()
{
    drag_clone_point(true);
}

void drag_clone_destination_point()
{
    drag_clone_point(false);
}

void end_clone_source_point_drag()
{
    end_clone_point_drag(true, clone_source_point_drag);
}

void end_clone_destination_point_drag()
{
    end_clone_point_drag(false, clone_destination_point_drag);
}
