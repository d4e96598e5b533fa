// shapes/vector/point_drags.cpp: the anchor and handle drags of the shape
// selection tool and the convert-point tool (point_drags.h).
#include "shapes/vector/point_drags.h"

#include "layers/shape_floater.h"
#include "platform/okt_events.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/vector/pen_tool.h"
#include "shapes/vector/point_edit_services.h"
#include "shapes/vector/saturating_point.h"
#include "shapes/vector/shape_edit_commands.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_tree_walk.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

// Turns a press on an anchor or handle into a drag that rewrites the outline's points in place.
// The hit test gives outline, point index and kind; run_point_drag then feeds pointer positions to
// a step object, which writes the points. The segment from P to N is stored in P as first_control
// and second_control, so the handle arriving at an anchor lives in the point before it;
// neighbours_of and handle_roles resolve that for the drags and the replay functions alike. The
// undo step is opened before any point changes, and changes are followed by refresh_closing_copy,
// since entry n must stay equal to entry 0.
bool is_corner(const ShapePoint& point)
{
    return (point.flags & kShapePointCornerBit) != 0;
}

// P, the point after it (N) and the point before it (R) on the outline;
// N and R are null where an open outline ends.
struct PointNeighbours {
    ShapePoint* p = nullptr;
    ShapePoint* n = nullptr;
    ShapePoint* r = nullptr;
    // Stays -1 when there is no N, which is the case handle_roles meets at the end of an open
    // outline.
    int32_t next_index = -1;
};

// The pointers reach straight into the point block, so they hold only while that block stays put;
// the drags take them under the shape lock and fetch them again after the drag loop.
PointNeighbours neighbours_of(ShapeRecord* outline, int32_t index)
{
    PointNeighbours around;
    int32_t count = 0;
    ShapePoint* points = outline_points(outline, &count);
    // Entry `count` is only the closing copy, so it is refused as an index; p, n and r then all
    // stay null.
    if (points == nullptr || index < 0 || index >= count)
        return around;
    const bool open = outline_is_open(*outline);
    around.p = &points[index];
    // A closed outline wraps at both ends: with 4 points, index 3 has N = (3 + 1) % 4 = 0, and
    // index 0 has R = 3. In an open one those two stay null.
    if (index + 1 < count || !open)
        around.next_index = (index + 1) % count;
    if (around.next_index >= 0)
        around.n = &points[around.next_index];
    if (index > 0)
        around.r = &points[index - 1];
    else if (!open)
        around.r = &points[count - 1];
    return around;
}

// The point owning the handle and the handle opposite it there (null when
// there is none).
struct HandleRoles {
    ShapePoint* owner = nullptr;
    FixedPoint* dragged = nullptr;
    FixedPoint* opposite = nullptr;
    int32_t owner_index = -1;
};

HandleRoles handle_roles(const PointNeighbours& around, int32_t index, int16_t kind)
{
    HandleRoles roles;
    if (around.p == nullptr)
        return roles;
    // A first handle belongs to P itself, and its opposite is the handle arriving at P, kept in R.
    // A second handle is stored in P but arrives at N, so N is the owner and N's own first handle
    // is the opposite. With no N the roles stay empty, and callers test owner for null.
    if (kind == kHitFirstHandle) {
        roles.owner = around.p;
        roles.owner_index = index;
        roles.dragged = &around.p->first_control;
        roles.opposite = around.r != nullptr ? &around.r->second_control : nullptr;
    } else if (around.n != nullptr) {
        roles.owner = around.n;
        roles.owner_index = around.next_index;
        roles.dragged = &around.p->second_control;
        // The last point of an open outline has no segment leaving it, so its first handle does
        // not count as an opposite here; finish_handle_drag sets it once the drag is over.
        roles.opposite = leaves_segment(*around.n) ? &around.n->first_control : nullptr;
    }
    return roles;
}

// The window area of the outline redrawn (its layer's render marked too).
void redraw_outline(ShapeRecord* outline)
{
    invalidate_shape(outline);
}

// Drops the undo step this drag opened when it is still the newest.
void drop_own_step(DocumentRecord* document, UndoRecord* step)
{
    // Compares with the head of the undo list, so a step that something newer has covered, or that
    // was never opened, is left alone.
    if (step != nullptr && !list_is_empty(&document->undo_list) && document->undo_list.next == &step->link)
        undo_record_free(&step->link);
}

// The anchor dragged by the selection tool: it, its first handle and the
// handle arriving at it move by the pointer's displacement.
class AnchorStep final : public PointDragStep {
  public:
    AnchorStep(DocumentRecord* document, ShapeRecord* outline, int16_t index)
        : document_(document), outline_(outline), index_(index)
    {
    }
    void draw() override { draw_point_neighbourhood(document_, outline_, index_); }
    void apply(FixedPoint m) override
    {
        const PointNeighbours around = neighbours_of(outline_, index_);
        // Measured from the anchor, not from the press: with the anchor at x = 10 and a press at
        // 11, a first pointer at 15 gives 5. The anchor lands exactly under the pointer, and both
        // handles shift by the same 5, keeping the curve's shape around the point.
        const FixedPoint delta = saturating_minus(m, around.p->anchor);
        around.p->anchor = m;
        around.p->first_control = saturating_plus(around.p->first_control, delta);
        if (around.r != nullptr)
            around.r->second_control = saturating_plus(around.r->second_control, delta);
        total = saturating_plus(total, delta);
        refresh_closing_copy(outline_);
    }
    FixedPoint total{};

  private:
    DocumentRecord* document_;
    ShapeRecord* outline_;
    int16_t index_;
};

// A handle dragged (the selection tool's with its preserve choice, the
// convert tool's as an exact mirror).
class HandleStep final : public PointDragStep {
  public:
    HandleStep(DocumentRecord* document, ShapeRecord* outline, int16_t index, int16_t kind, bool preserve,
               int32_t owner_index)
        : document_(document), outline_(outline), index_(index), kind_(kind), preserve_(preserve),
          owner_index_(owner_index)
    {
    }
    // Draws around the owner, not around index_: for a second handle these differ, and it is the
    // segments meeting at the owner that change.
    void draw() override { draw_point_neighbourhood(document_, outline_, owner_index_); }
    void apply(FixedPoint m) override
    {
        // Adds up what the handle really moved, which the caller records and tests for zero.
        total = saturating_plus(total, move_shape_handle(outline_, index_, kind_, preserve_, m));
    }
    FixedPoint total{};

  private:
    DocumentRecord* document_;
    ShapeRecord* outline_;
    int16_t index_, kind_;
    bool preserve_;
    int32_t owner_index_;
};

// The convert tool on an anchor: symmetric handles follow the pointer,
// retracted onto the anchor inside the dead zone.
class PullHandlesStep final : public PointDragStep {
  public:
    PullHandlesStep(DocumentRecord* document, ShapeRecord* outline, int16_t index, int32_t dead_zone)
        : document_(document), outline_(outline), index_(index), dead_zone_(dead_zone)
    {
    }
    void draw() override { draw_point_neighbourhood(document_, outline_, index_); }
    void apply(FixedPoint m) override
    {
        const PointNeighbours around = neighbours_of(outline_, index_);
        const FixedPoint anchor = around.p->anchor;
        // Inside the zone the pointer counts as the anchor itself, and the mirror of the anchor is
        // the anchor, so both handles collapse onto it. Outside, an anchor at (100, 100) and a
        // pointer at (130, 110) put the incoming handle at (70, 90).
        if (point_within(m, anchor, dead_zone_))
            m = anchor;
        around.p->first_control = m;
        if (around.r != nullptr)
            around.r->second_control = mirror_point(anchor, m);
        refresh_closing_copy(outline_);
    }

  private:
    DocumentRecord* document_;
    ShapeRecord* outline_;
    int16_t index_;
    int32_t dead_zone_;
};

// The hit outline's undo step and a clean point selection before a drag.
UndoRecord* begin_point_drag(DocumentRecord* document, ShapeRecord* outline, int16_t label)
{
    // The step may be null, and the drag then goes on without one. The outline is noted before
    // deselecting, because deselection and the later marking both change the points' flags.
    UndoRecord* step = undo_begin_objects(label);
    if (step != nullptr)
        (void)undo_note_shape_points(outline);
    deselect_all_shape_points(document);
    return step;
}

void finish_point_drag(DocumentRecord* document, ShapeRecord* outline)
{
    // The copy is refreshed before the bounds are computed, so callers may write a last handle and
    // leave the refresh to this function. The redraw comes after the new bounds; the drags also
    // redraw once before anything moves.
    refresh_closing_copy(outline);
    compute_shape_bounds(outline);
    redraw_outline(outline);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
}

// The selection tool's anchor drag; true.
bool drag_anchor(DocumentRecord* document, OktEventRecord* event, ShapeRecord* outline, int16_t index)
{
    UndoRecord* step = begin_point_drag(document, outline, kLabelPointDragged);
    ShapeLock lock(outline);
    PointNeighbours around = neighbours_of(outline, index);
    redraw_outline(outline);
    show_shape_cursor(kCursorPointDrag);
    // The last point of an open outline keeps its first handle where the
    // incoming one's mirror was, however far the anchor goes.
    const bool keeps_offset = around.r != nullptr && !leaves_segment(*around.p);
    const FixedPoint offset =
        keeps_offset ? saturating_minus(around.p->anchor, around.r->second_control) : FixedPoint{};
    around.p->flags |= kShapePointMarked;
    if (around.r != nullptr)
        around.r->flags |= kShapePointHandlesShown;
    refresh_closing_copy(outline);
    record_full_selection_path();
    const FixedPoint press = picture_window_point_to_fixed(*document, event->where);
    AnchorStep drag(document, outline, index);
    PointDragOptions options;
    // A short click that stays close to the press applies no step, so the total stays zero and the
    // click merely selects the point.
    options.slow_start = true;
    FixedPoint last = press;
    (void)run_point_drag(*document, event, press, press, drag, options, &last);
    record_control_point_move(drag.total);
    // Anchor and incoming handle moved together, so the offset is still their distance: an anchor
    // at (50, 50) with the incoming handle at (30, 50) gives (20, 0), and after a move to (80, 60)
    // the first handle is set to (100, 60).
    around = neighbours_of(outline, index);
    if (keeps_offset)
        around.p->first_control = saturating_plus(around.p->anchor, offset);
    if (drag.total.x == 0 && drag.total.y == 0)
        drop_own_step(document, step);
    // No neighbour pointer is used past this point, so the lock can go before bounds, redraw and
    // menus.
    lock.release();
    finish_point_drag(document, outline);
    return true;
}

// The selection tool's handle drag; true.
bool drag_handle(DocumentRecord* document, OktEventRecord* event, ShapeRecord* outline, int16_t index,
                 int16_t kind)
{
    const bool corner = (event->modifiers & kOktControlKey) != 0;
    const bool preserve = (event->modifiers & kOktShiftKey) == 0;
    UndoRecord* step = begin_point_drag(document, outline, kLabelPointDragged);
    ShapeLock lock(outline);
    // Comes before the drag because it may turn the owner's corner bit, and move_shape_handle
    // reads that bit at each step to decide whether the opposite handle follows.
    mark_handle_drag(outline, index, kind, corner);
    redraw_outline(outline);
    show_shape_cursor(kCursorPointDrag);
    const HandleRoles roles = handle_roles(neighbours_of(outline, index), index, kind);
    const FixedPoint press = picture_window_point_to_fixed(*document, event->where);
    HandleStep drag(document, outline, index, kind, preserve, roles.owner_index);
    PointDragOptions options;
    options.slow_start = true;
    FixedPoint last = press;
    (void)run_point_drag(*document, event, press, press, drag, options, &last);
    record_control_point_wing_change(outline, index, kind, corner, preserve, drag.total);
    finish_handle_drag(outline, index, kind);
    // Turning the corner bit is a change by itself, so with the control modifier the step is kept
    // even when the handle did not move.
    if (drag.total.x == 0 && drag.total.y == 0 && !corner)
        drop_own_step(document, step);
    lock.release();
    finish_point_drag(document, outline);
    return true;
}

} // namespace

void mark_handle_drag(ShapeRecord* outline, int16_t index, int16_t kind, bool corner)
{
    const PointNeighbours around = neighbours_of(outline, index);
    const HandleRoles roles = handle_roles(around, index, kind);
    if (roles.owner == nullptr)
        return;
    roles.owner->flags |= kShapePointMarked;
    // Whichever handle is dragged, the point before the owner gets its handles shown, since it
    // stores the handle arriving at the owner: R for a first handle, P for a second.
    if (kind == kHitFirstHandle && around.r != nullptr)
        around.r->flags |= kShapePointHandlesShown;
    if (kind == kHitSecondHandle)
        around.p->flags |= kShapePointHandlesShown;
    // An exclusive-or, so this must run once per drag; a second call with `corner` would undo the
    // first.
    if (corner)
        roles.owner->flags ^= kShapePointCornerBit;
    refresh_closing_copy(outline);
}

FixedPoint move_shape_handle(ShapeRecord* outline, int16_t index, int16_t kind, bool preserve,
                             FixedPoint position)
{
    const HandleRoles roles = handle_roles(neighbours_of(outline, index), index, kind);
    if (roles.owner == nullptr)
        return {};
    const FixedPoint anchor = roles.owner->anchor;
    // A corner's opposite handle is left where it is. With `preserve`, an anchor at (100, 100), an
    // opposite handle at (100, 80) and a position of (130, 140) give the direction (-30, -40) and
    // the length 20, so the opposite goes to (88, 84).
    if (!is_corner(*roles.owner) && roles.opposite != nullptr) {
        if (!preserve)
            *roles.opposite = mirror_point(anchor, position);
        else if (position.x != anchor.x || position.y != anchor.y)
            *roles.opposite =
                point_along(anchor, int64_t(anchor.x) - position.x, int64_t(anchor.y) - position.y,
                            point_distance(*roles.opposite, anchor));
    }
    // Taken before the handle is overwritten; afterwards the difference would be zero.
    const FixedPoint moved = saturating_minus(position, *roles.dragged);
    *roles.dragged = position;
    refresh_closing_copy(outline);
    return moved;
}

void finish_handle_drag(ShapeRecord* outline, int16_t index, int16_t kind)
{
    const PointNeighbours around = neighbours_of(outline, index);
    if (kind != kHitSecondHandle || around.n == nullptr || !outline_is_open(*outline) ||
        leaves_segment(*around.n))
        return;
    // With the last anchor at (40, 40) and the arriving handle at (30, 35), its first handle
    // becomes (50, 45).
    around.n->first_control = mirror_point(around.n->anchor, around.p->second_control);
    refresh_closing_copy(outline);
}

bool drag_shape_point_or_handle(OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return false;
    if (!hit_test_shape_points(document, picture_window_point_to_fixed(*document, event->where)))
        return false;
    // The hit test answers through the shared shape_point_hit, so the result is copied out here
    // before the drag starts.
    ShapeRecord* outline = shape_point_hit.shape;
    const int16_t index = shape_point_hit.index, kind = shape_point_hit.kind;
    if (kind == kHitAnchor) {
        // An anchor already selected, or pressed with Shift, is not dragged here. Handles skip
        // this test, as Shift means exact mirroring for them.
        const bool selected = (shape_points(outline)[index].flags & kShapePointSelected) != 0;
        if (selected || (event->modifiers & kOktShiftKey) != 0)
            return false;
        return drag_anchor(document, event, outline, index);
    }
    return drag_handle(document, event, outline, index, kind);
}

void convert_point_tool_event(OktEventRecord* event)
{
    point_tool_press(event, convert_point_click);
}

bool convert_point_click(OktEventRecord* event, FixedPoint start, FixedPoint end)
{
    DocumentRecord* document = front_document();
    // A window is needed only with an event; a replay brings its points and works without one.
    if (document == nullptr || (event != nullptr && document->window == nullptr))
        return false;
    if (event != nullptr)
        start = end = picture_window_point_to_fixed(*document, event->where);
    if (!hit_test_shape_points(document, start))
        return false;
    ShapeRecord* outline = shape_point_hit.shape;
    const int16_t index = shape_point_hit.index, kind = shape_point_hit.kind;
    ShapeLock lock(outline);
    redraw_outline(outline);
    (void)begin_point_drag(document, outline, kLabelConvertPoint);
    PointNeighbours around = neighbours_of(outline, index);
    PointDragOptions options;
    options.show_tracking = false;
    // A replayed click with end equal to start must still apply its step, as that step is what
    // retracts the handles onto an anchor.
    options.replay_unmoved = true;
    FixedPoint last = start;
    bool stepped = false;
    show_shape_cursor(kCursorPointDrag);
    if (kind == kHitAnchor) {
        const bool keeps_offset =
            around.r != nullptr && !leaves_segment(*around.p) && outline_is_open(*outline);
        // Has to be read before the drag, because the step overwrites the incoming handle.
        const FixedPoint offset =
            keeps_offset ? saturating_minus(around.p->anchor, around.r->second_control) : FixedPoint{};
        around.p->flags |= kShapePointMarked;
        if (around.r != nullptr)
            around.r->flags |= kShapePointHandlesShown;
        refresh_closing_copy(outline);
        // The factor turns window pixels into picture units, so the zone keeps its size on screen
        // at any zoom.
        const int32_t dead_zone = kConvertDeadZonePixels * picture_inverse_zoom(*document);
        PullHandlesStep drag(document, outline, index, dead_zone);
        stepped = run_point_drag(*document, event, start, end, drag, options, &last);
        // The step also moved the last point's first handle to the pointer; this puts it opposite
        // the place the incoming handle had before the drag. An anchor at (50, 50) and an old
        // incoming handle at (30, 50) give (70, 50).
        around = neighbours_of(outline, index);
        if (keeps_offset)
            around.p->first_control = saturating_plus(around.p->anchor, offset);
    } else {
        // The corner bit always turns over here. A point that just became smooth has its opposite
        // handle mirrored during the drag; one that became a corner keeps it.
        mark_handle_drag(outline, index, kind, true);
        const HandleRoles roles = handle_roles(around, index, kind);
        HandleStep drag(document, outline, index, kind, false, roles.owner_index);
        stepped = run_point_drag(*document, event, start, end, drag, options, &last);
        finish_handle_drag(outline, index, kind);
    }
    lock.release();
    finish_point_drag(document, outline);
    // Only the last applied position is recorded. It is enough for the replay, because these steps
    // place the handles from the latest pointer alone, not from the path that led there.
    if (event != nullptr)
        end = stepped ? last : start;
    record_corner_click(start, end);
    return true;
}
