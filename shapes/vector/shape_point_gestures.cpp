// shapes/vector/shape_point_gestures.cpp: the clicks, the rubber band and
// the drags of the point selection (shape_point_selection.h).
#include <cstdlib>

#include "platform/okt_events.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/vector/freehand_curve.h"
#include "shapes/vector/point_drags.h"
#include "shapes/vector/point_edit_services.h"
#include "shapes/vector/segment_reshape.h"
#include "shapes/vector/shape_edit_commands.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_tree_walk.h"
#include "shell/dialog_controls.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

// Curves are tested against the rubber band flattened at a quarter pixel.
constexpr int32_t kMarqueeFlatness = 0x4000;

// Edges count, so rectangles that merely touch still meet. Degenerate boxes matter here: a
// horizontal piece has a box of zero height, and a band can be a single column wide.
bool meets(const IntRect& a, const IntRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Inclusive on all four sides, in step with meets(): an anchor exactly on the band's edge is
// taken.
bool inside(const FixedPoint& p, const IntRect& r)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The piece a-b (neither end inside, boxes meeting) crosses the rectangle
// when the rectangle's corners do not all lie on one side of its line.
bool piece_crosses(const FixedPoint& a, const FixedPoint& b, const IntRect& r)
{
    // The sign of the cross product tells on which side of the line a corner lies; a corner on the
    // line sets both flags. With the rectangle 0,0 to 10,10 and a = (-5, 8), b = (8, 21) the
    // products are -169, -299, -39 and -169: the boxes meet, yet nothing crosses.
    bool below = false, above = false;
    for (const FixedPoint c : {FixedPoint{r.left, r.top}, FixedPoint{r.right, r.top},
                               FixedPoint{r.left, r.bottom}, FixedPoint{r.right, r.bottom}}) {
        // The differences are widened before they are multiplied, because the product of two
        // fixed-point differences need not fit in 32 bits.
        const int64_t side =
            (int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
        below = below || side <= 0;
        above = above || side >= 0;
    }
    return below && above;
}

// The segment leaving `point` takes part in the rubber band: its control box
// lies inside it, or the first flattened piece that meets it has an end in
// it or crosses it.
bool segment_in_band(const ShapePoint& point, const ShapePoint& next, const IntRect& band)
{
    IntRect box;
    // The control box settles the cheap cases. A Bezier curve stays within the hull of its control
    // points, so a box inside the band means the whole curve is inside, and a box clear of the
    // band means no part of it can meet.
    segment_control_box(point, next, &box);
    if (box.IsWithin(band))
        return true;
    if (!meets(box, band))
        return false;
    prepare_bezier_buffer();
    bool answer = false;
    // When the flattening fails the answer stays false, but the buffer must still be released.
    // That is why the loop below leaves by break and not by return.
    if (flatten_bezier_with_t(point.anchor, point.first_control, point.second_control, next.anchor,
                              kMarqueeFlatness)) {
        const FlattenedPoint* flat = bezier_buffer_points();
        for (int32_t k = 1; k < bezier_buffer_count(); ++k) {
            const FixedPoint a{flat[k - 1].x, flat[k - 1].y}, b{flat[k].x, flat[k].y};
            const IntRect piece{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                std::max(a.y, b.y)};
            if (!meets(piece, band))
                continue;
            answer = inside(a, band) || inside(b, band) || piece_crosses(a, b, band);
            break;
        }
    }
    release_bezier_buffer();
    return answer;
}

// Callers ask this before they use a point's controls and successor, since no segment leaves a
// point whose kind bits are zero.
bool has_segment(const ShapePoint& point)
{
    return (point.flags & kShapePointKindMask) != 0;
}

FixedPoint picture_point(const DocumentRecord& document, OktPoint window_point)
{
    return picture_window_point_to_fixed(document, window_point);
}

// The drag may run in any direction, so the corners are sorted. A press at (50, 40) and a pointer
// at (20, 70) give left 20, top 40, right 50, bottom 70.
IntRect band_between(FixedPoint a, FixedPoint b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The rubber band's four sides in pattern exclusive-or: drawn twice, gone.
void draw_band(const DocumentRecord& document, const IntRect& band)
{
    // Erasing needs the same four window points as drawing did, so the view must not scroll or
    // zoom between the two calls.
    const OktPoint corners[4] = {picture_fixed_to_window_point(document, {band.left, band.top}),
                                 picture_fixed_to_window_point(document, {band.right, band.top}),
                                 picture_fixed_to_window_point(document, {band.right, band.bottom}),
                                 picture_fixed_to_window_point(document, {band.left, band.bottom})};
    OktPenNormal();
    OktPenMode(kOktPatXor);
    OktPenPat(&kOktGrayPat);
    for (int i = 0; i < 4; ++i) {
        OktMoveTo(corners[i].h, corners[i].v);
        OktLineTo(corners[(i + 1) % 4].h, corners[(i + 1) % 4].v);
    }
    // The pen goes back to normal so that later drawing in this port does not inherit the
    // exclusive-or mode and the gray pattern.
    OktPenNormal();
}

// The shape whose outline passes within the segment tolerance of the point, or null.
ShapeRecord* segment_hit_at(DocumentRecord& document, FixedPoint p)
{
    ShapeRecord* target = nullptr;
    int32_t segment = 0, t = 0;
    // The tolerance is set in screen pixels and scaled by the inverse zoom, so the reach looks the
    // same on screen at each zoom: at double zoom it covers half the distance in the picture. The
    // segment and its parameter are not needed here.
    if (!find_segment_at_point_compound(&document, p, kSegmentHitPixels * picture_inverse_zoom(document),
                                        &target, &segment, &t))
        return nullptr;
    return target;
}

// The end of every selection gesture: the layer selection follows, the
// marked segments are redrawn and the selection is recorded.
void finish_selection_gesture(DocumentRecord* document)
{
    (void)sync_layer_selection_from_points();
    // The redraw marks name the shapes this gesture touched, because set_point_toggle_mode cleared
    // them at the start and the toggles set them since.
    invalidate_shapes_with(document, kShapePointRedraw);
    record_full_selection_path();
}

void invalidate_window_area(DocumentRecord* document, const IntRect& area)
{
    if (area.IsEmpty() || document->window == nullptr)
        return;
    // Invalidation applies to the current port, so the document's window is made current for the
    // call and the caller's port is put back afterwards.
    const OktRect rect = window_rect_of_area(*document, area, 0);
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(document->window);
    OktInvalRect(&rect);
    OktSetPort(saved);
}

// After a move of the marked points by `total`: recorded, the bounds
// refreshed, and the window redrawn over the area before and after.
void finish_point_move(DocumentRecord* document, const IntRect& before, FixedPoint total)
{
    // `before` has to be measured before the points move. The bounds refresh and the second area
    // both find their shapes by the redraw marks, so those must still be in place here.
    record_control_point_move(total);
    (void)refresh_marked_shape_bounds(document, 0);
    invalidate_window_area(document, before);
    invalidate_window_area(document, area_of_shapes_with(document, kShapePointRedraw));
}

} // namespace

bool shape_meets_rect(ShapeRecord* shape, const IntRect& rect)
{
    bool met = false;
    if (shape != nullptr)
        for_each_outline_point(shape, [&](ShapePoint& point, const ShapePoint& next) {
            // The anchor is tested first because it is cheap and because a point without a segment
            // can be met in no other way. The walk stops at the first success.
            met = inside(point.anchor, rect) || (has_segment(point) && segment_in_band(point, next, rect));
            return !met;
        });
    return met;
}

void marquee_select_shapes(FloaterRecord* container, const IntRect& rect)
{
    if (container != nullptr)
        for_each_shape_in(&container->floaters, false, [&](ShapeRecord* shape) {
            // The extent test spares the costly curve test for shapes far from the band. What
            // happens to the points then depends on the toggle mode, which the caller has already
            // set.
            if (shape_takes_hits(*shape) && meets(shape->extent, rect) && shape_meets_rect(shape, rect))
                select_shape_points(shape);
            return true;
        });
}

void marquee_select_points(FloaterRecord* container, const IntRect& rect)
{
    if (container != nullptr)
        for_each_shape_in(&container->floaters, false, [&](ShapeRecord* shape) {
            if (!shape_takes_hits(*shape) || !meets(shape->extent, rect))
                return true;
            for_each_outline_point(shape, [&](ShapePoint& point, const ShapePoint& next) {
                // The two tests are independent. An anchor in the band toggles the point's
                // selection, while a segment in the band toggles the handles of the point it
                // leaves, even if both its anchors lie outside.
                if (inside(point.anchor, rect))
                    toggle_point_selected(point);
                if (has_segment(point) && segment_in_band(point, next, rect))
                    toggle_handles_shown(point);
                return true;
            });
            return true;
        });
}

// Handles a press on an anchor; `now_selected` is written only when the answer is true. The caller
// uses it to decide whether a drag may follow.
bool click_shape_point(OktEventRecord* event, bool* now_selected)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || event == nullptr)
        return false;
    if (!find_shape_point_at(document, picture_point(*document, event->where)))
        return false;
    ShapePoint& hit = shape_points(last_point_hit.shape)[last_point_hit.index];
    // An already selected point asks to keep the selection, so a plain press on one of several
    // selected points leaves them all selected, ready to be dragged together. With shift the same
    // press takes just this point out. The flag is read here, before the call can deselect.
    set_point_toggle_mode((event->modifiers & kOktShiftKey) != 0, (hit.flags & kShapePointSelected) != 0);
    toggle_point_selected(hit);
    ShapePoint* points = shape_points(last_point_hit.shape);
    // The entry after the last is a copy of entry 0. It has to be renewed because the point just
    // toggled may be entry 0.
    points[last_point_hit.shape->point_count] = points[0];
    *now_selected = (hit.flags & kShapePointSelected) != 0;
    return true;
}

// The caller must set the toggle mode first, as the selection at the end goes through the toggles.
// Nothing is selected until the mouse button is released.
void shape_marquee_drag(OktEventRecord* event, bool whole_shapes)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(document->window);
    OktRect image{};
    document_view_origin(document, &image);
    // Keeps the band's lines within the image area while the mouse is tracked; the clip is opened
    // to the whole window again after the loop.
    OktClipRect(&image);
    const FixedPoint press = picture_point(*document, event->where);
    show_pen_position(press);
    FixedPoint last = press;
    IntRect band = band_between(press, press);
    bool drawn = false;
    for (;;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &at, &kind);
        if (kind != kTrackMouseMoved)
            break;
        const FixedPoint p = picture_point(*document, at);
        // An unmoved picture point would only erase and redraw the same band, which would flicker.
        if (p.x == last.x && p.y == last.y)
            continue;
        last = p;
        // The old band must be erased before `band` is replaced, since the second drawing has to
        // repeat the first exactly.
        if (drawn)
            draw_band(*document, band);
        show_pen_position(p);
        band = band_between(press, p);
        draw_band(*document, band);
        drawn = true;
    }
    if (drawn)
        draw_band(*document, band);
    OktClipRect(&document->window->portRect);
    OktSetPort(saved);
    // The band is dropped only when both sides are below the minimum, so a long but very thin band
    // still selects. The product is taken in 64 bits.
    const int64_t minimum = int64_t(kMarqueeMinimumPixels) * picture_inverse_zoom(*document);
    if (int64_t(band.right) - band.left < minimum && int64_t(band.bottom) - band.top < minimum)
        return;
    if (whole_shapes)
        marquee_select_shapes(document, band);
    else
        marquee_select_points(document, band);
    update_menus();
}

void drag_move_selected_points(OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return;
    const OktPoint press = event->where;
    FixedPoint previous = picture_point(*document, press);
    // Gives the redraw marks a new meaning: from here on they name the segments that move with the
    // selected points, not the points the click touched.
    mark_redraw_segments(document);
    const IntRect before = area_of_shapes_with(document, kShapePointRedraw);
    UndoRecord* step = undo_begin_objects(kMovePointsUndoLabel);
    // Each shape with a marked segment is noted before anything moves, so the undo step holds the
    // old points. The inner walk stops at the first mark, so a shape is noted once however many of
    // its outlines are marked. Without a step the drag still works.
    if (step != nullptr)
        for_each_shape_in(&document->floaters, false, [](ShapeRecord* shape) {
            for_each_outline(shape, [&](ShapeRecord* outline) {
                int32_t n = 0;
                const ShapePoint* points = outline_points(outline, &n);
                for (int32_t i = 0; i < n; ++i)
                    if (points[i].flags & kShapePointRedraw) {
                        (void)undo_note_shape_points(shape);
                        return false;
                    }
                return true;
            });
            return true;
        });
    const uint32_t start = OktTickCount();
    FixedPoint total{};
    bool drawn = false;
    for (;;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &at, &kind);
        if (kind != kTrackMouseMoved)
            break;
        // A small tremble right after the press is ignored. Either enough time or enough distance
        // on one axis starts the move.
        if (OktTickCount() - start < kDragDelayTicks && std::abs(at.h - press.h) < kDragSlopPixels &&
            std::abs(at.v - press.v) < kDragSlopPixels)
            continue;
        const FixedPoint p = picture_point(*document, at);
        if (p.x == previous.x && p.y == previous.y)
            continue;
        // `previous` stays at the press until the drag starts, so the first delta includes the
        // distance skipped until then. The sum of the deltas equals the pointer's picture position
        // minus that of the press.
        const FixedPoint delta{p.x - previous.x, p.y - previous.y};
        previous = p;
        total = {total.x + delta.x, total.y + delta.y};
        // The segments are drawn a second time at their old place before the points move, then
        // once at the new place. The order matters, because the drawing reads the points
        // themselves.
        if (drawn)
            draw_marked_segments(document);
        offset_selected_points(document, delta);
        draw_marked_segments(document);
        drawn = true;
    }
    if (drawn)
        draw_marked_segments(document);
    // A drag that ends where it began sums to zero and is not recorded as a move.
    if (total.x != 0 || total.y != 0) {
        finish_point_move(document, before, total);
    } else if (step != nullptr && !list_is_empty(&document->undo_list) &&
               document->undo_list.next == &step->link) {
        // Only the step this drag opened goes.
        undo_record_free(&step->link);
    }
    update_menus();
    update_edit_menu();
}

// The same move by a given offset, without mouse tracking: mark the segments, measure the old
// area, shift the points, then finish.
bool drag_selected_shape_points(FixedPoint delta)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    mark_redraw_segments(document);
    const IntRect before = area_of_shapes_with(document, kShapePointRedraw);
    offset_selected_points(document, delta);
    finish_point_move(document, before, delta);
    update_menus();
    update_edit_menu();
    return true;
}

void shape_selection_click(OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return;
    // Text layers take no part yet: no text object exists to pass the click to.
    OktSetPort(document->window);
    const bool shift = (event->modifiers & kOktShiftKey) != 0;
    // The targets are tried in a fixed order: a point or handle drag, an anchor click, a curve
    // drag, an outline, a fill and at last the rubber band. A drag handled here or by
    // curve_drag_event has done its work, so only the layer selection is synced.
    if (drag_shape_point_or_handle(event)) {
        (void)sync_layer_selection_from_points();
        return;
    }
    bool drag = false;
    bool now_selected = false;
    if (click_shape_point(event, &now_selected)) {
        update_menus();
        drag = now_selected;
    } else {
        if (curve_drag_event(event)) {
            (void)sync_layer_selection_from_points();
            return;
        }
        ShapeRecord* target = segment_hit_at(*document, picture_point(*document, event->where));
        bool keep = false;
        if (target == nullptr) {
            target = topmost_filled_shape_at(document, picture_point(*document, event->where));
            // Only a press in the fill keeps an already full selection; a press on the outline
            // without shift reduces the selection to that shape. A null target answers false, so
            // an empty press without shift deselects before the rubber band starts.
            keep = all_shape_points_selected(target);
        }
        set_point_toggle_mode(shift, keep);
        if (target != nullptr) {
            select_shape_points(target);
            update_menus();
            // Asked after the toggling: a shift press on a fully selected shape has just
            // deselected it, and then no drag follows.
            drag = all_shape_points_selected(target);
        } else {
            shape_marquee_drag(event, false);
        }
    }
    // Must come before the drag, which overwrites the redraw marks that this call uses to find the
    // touched shapes.
    finish_selection_gesture(document);
    if (drag)
        drag_move_selected_points(event);
}

void shape_object_selection_click(OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return;
    OktSetPort(document->window);
    const bool shift = (event->modifiers & kOktShiftKey) != 0;
    const FixedPoint p = picture_point(*document, event->where);
    // A hit on an anchor leaves its outline in last_point_hit, which is read only in that case.
    // The outline and then the fill are tried next.
    ShapeRecord* target =
        find_shape_point_at(document, p) ? last_point_hit.shape : segment_hit_at(*document, p);
    if (target == nullptr)
        target = topmost_filled_shape_at(document, p);
    bool drag = false;
    if (target != nullptr) {
        // A press anywhere on a fully selected shape keeps the other shapes selected too, so that
        // several can be dragged at once. The argument is worked out before the call deselects
        // anything.
        set_point_toggle_mode(shift, all_shape_points_selected(target));
        select_shape_points(target);
        drag = all_shape_points_selected(target);
    } else {
        set_point_toggle_mode(shift, false);
        shape_marquee_drag(event, true);
    }
    finish_selection_gesture(document);
    if (drag)
        drag_move_selected_points(event);
    update_menus();
}
