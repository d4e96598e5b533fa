// shapes/vector/pen_tool.cpp: the pen tool, end-point deletion, the pen
// cursors and the drag loop of the point tools (pen_tool.h).
#include "shapes/vector/pen_tool.h"

#include <algorithm>
#include <cstdlib>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_picking.h"
#include "layers/layer_rows.h"
#include "layers/selection_state.h"
#include "layers/shape_floater.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/point_drags.h"
#include "shapes/vector/point_edit_services.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_colors.h"
#include "shapes/vector/shape_edit_commands.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_tree_walk.h"
#include "shell/app_cursors.h"
#include "shell/dialog_controls.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "shell/guides.h"
#include "shell/info_box.h"
#include "shell/menu_state.h"
#include "shell/toolbox.h"
#include "toolkit/fixed_math.h"

namespace {

// Flags a point carries while it is being laid down. The kind part lasts only for the drag:
// append_point clears it afterwards, because no segment leaves the last point of an open path.
constexpr uint32_t kMarkedWithKind = kShapePointMarked | kShapePointCubic; // 0xA10000

// Starts at a value no ordinary point has, so the first tracked point counts as a change and is
// shown.
FixedPoint last_tracking_point{INT32_MIN, INT32_MIN};

// Sums and differences of coordinates are formed in 64 bits and clamped here. Mirroring x =
// -1,000,000,000 about 2,000,000,000 gives 5,000,000,000, which becomes 2,147,483,647 instead of
// wrapping to the far side.
int32_t saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void set_segment_kind(ShapePoint& point)
{
    point.flags = (point.flags & ~kShapePointKindMask) | kShapePointCubic;
}

// Room for `count` points and the closing copy; false (nothing changed) when
// memory is short.
bool reserve_points(ShapeRecord* shape, int32_t count)
{
    const size_t bytes = shape_points_bytes(count);
    if (shape->points == nullptr) {
        shape->points = OktNewHandleClear(int32_t(bytes));
        return shape->points != nullptr;
    }
    // A block that is already large enough is kept as it is; this function never shrinks one.
    if (size_t(OktGetHandleSize(shape->points)) >= bytes)
        return true;
    OktSetHandleSize(shape->points, int32_t(bytes));
    return OktMemError() == 0;
}

// The one selected point, when exactly one is selected and it ends an open
// outline.
bool selected_end_point(DocumentRecord* document, PointRef* out)
{
    // The collection is shared, so its count is reset to keep points gathered by an earlier call
    // out of the test.
    point_collection.count = 0;
    collect_selected_points(document);
    if (point_collection.count != 1)
        return false;
    const PointRef ref = point_collection.slots[0];
    if (ref.shape == nullptr || !outline_is_open(*ref.shape) || ref.shape->point_count <= 0)
        return false;
    // On a path of one point, index 0 passes as both its first and its last point.
    if (ref.index != 0 && ref.index != ref.shape->point_count - 1)
        return false;
    *out = ref;
    // The result is written only on success, so callers may read it only after a true return.
    return true;
}

// The shape's fill and stroke switched by the two switches, each on with
// its default colour.
void set_fill_and_stroke(ShapeRecord* shape, int32_t fill_switch, int32_t stroke_switch)
{
    const int32_t switches = shape_prefs.new_shape_switches;
    // Both bits are cleared first, so a switch that is off also removes a fill or stroke the shape
    // already had. This matters in close_path, where the path arrives with its open-shape
    // attributes. The colour of a switched-off attribute stays untouched.
    shape->flags &= ~uint32_t(kFloaterFillOn | kFloaterStrokeOn);
    if (switches & fill_switch) {
        shape->flags |= kFloaterFillOn;
        shape->fill_color = default_shape_fill_color();
    }
    if (switches & stroke_switch) {
        shape->flags |= kFloaterStrokeOn;
        shape->stroke_color = default_shape_stroke_color();
    }
}

// Drops the document's selection and makes the canvas current.
void leave_selection_and_layer(DocumentRecord* document)
{
    if (document->has_selection)
        deselect(document);
    // The path being extended may itself be the current floater; finish_pen_press selects it again
    // once the press has changed it.
    if (document->current_floater != nullptr)
        deselect_current_floater(document, 0);
}

// A new free path on top of the layers, as one undo step (label 189), with
// room for its first point; null when memory is short.
ShapeRecord* make_pen_path(DocumentRecord* document)
{
    leave_selection_and_layer(document);
    ShapeRecord* shape = new_shape_floater(document, nullptr, kShapeKindDefault, 0, -1);
    if (shape == nullptr)
        return nullptr;
    // The shape is not in the document's list yet, so on failure it can be freed without unlinking
    // it or opening an undo step.
    if (!reserve_points(shape, 1)) {
        free_shape_floater(shape);
        return nullptr;
    }
    set_fill_and_stroke(shape, kFillNewOpenShapes, kStrokeNewOpenShapes);
    compute_shape_bounds(shape);
    // The list is a ring, and the entry before its head is the topmost layer, so inserting after
    // that entry puts the path on top.
    list_insert_after(document->floaters.previous, shape);
    (void)undo_begin_objects(kLabelNewPenPath);
    (void)undo_note_object_added(shape, nullptr);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    return shape;
}

// What a press does to the path being extended.
enum class PenAction : uint8_t { kClose, kCornerLast, kAppend };

// Decides from the snapped press position. The order of the tests matters: where the first and
// last anchors are both near the press, closing wins.
PenAction pen_action(ShapeRecord* path, FixedPoint c)
{
    const int32_t n = path->point_count;
    const ShapePoint* points = shape_points(path);
    // Two points are the least that can be closed. On a one-point path the same press falls
    // through to kCornerLast, and pen_tool_click treats that as a press without effect.
    if (n >= 2 && point_near(c, points[0].anchor))
        return PenAction::kClose;
    if (n >= 1 && point_near(c, points[n - 1].anchor))
        return PenAction::kCornerLast;
    return PenAction::kAppend;
}

// The drag of a press on the first point: the closing segment's arriving
// handle mirrors the pointer, the first point's outgoing handle turns toward
// it with its length kept.
class CloseStep final : public PointDragStep {
  public:
    CloseStep(DocumentRecord* document, ShapeRecord* path)
        : document_(document), path_(path), length_(point_distance(first().first_control, first().anchor))
    {
    }
    void draw() override { draw_point_neighbourhood(document_, path_, 0); }
    void apply(FixedPoint m) override
    {
        // A corner at the first point lets its two handles move independently, so the arriving
        // handle keeps the position close_path gave it.
        ShapePoint& f = first();
        if (!(f.flags & kShapePointCornerBit))
            last().second_control = mirror_point(f.anchor, m);
        f.first_control =
            point_along(f.anchor, int64_t(m.x) - f.anchor.x, int64_t(m.y) - f.anchor.y, length_);
        // The first point has just changed, and its copy behind the last point must follow before
        // the next draw.
        refresh_closing_copy(path_);
    }

  private:
    // Looked up on each use instead of being held as a pointer, as is the last point below.
    ShapePoint& first() { return shape_points(path_)[0]; }
    ShapePoint& last() { return shape_points(path_)[path_->point_count - 1]; }
    DocumentRecord* document_;
    ShapeRecord* path_;
    // Measured once, before the drag, so rounding does not add up over many moves. It must stay
    // declared after path_, because its initialiser reads path_ through first().
    int32_t length_;
};

// The drag of a press on the last point: its outgoing handle follows the pointer.
class CornerStep final : public PointDragStep {
  public:
    CornerStep(DocumentRecord* document, ShapeRecord* path) : document_(document), path_(path) {}
    void draw() override { draw_point_neighbourhood(document_, path_, path_->point_count - 1); }
    void apply(FixedPoint m) override { shape_points(path_)[path_->point_count - 1].first_control = m; }

  private:
    DocumentRecord* document_;
    ShapeRecord* path_;
};

// The drag of a new point: its outgoing handle follows the pointer and the
// handle arriving at it mirrors the pointer.
class AppendStep final : public PointDragStep {
  public:
    AppendStep(DocumentRecord* document, ShapeRecord* path, FixedPoint c)
        : document_(document), path_(path), c_(c)
    {
    }
    void draw() override { draw_point_neighbourhood(document_, path_, path_->point_count - 1); }
    void apply(FixedPoint m) override
    {
        ShapePoint* points = shape_points(path_);
        const int32_t n = path_->point_count;
        // A point stores its own outgoing handle in first_control and, in second_control, the
        // handle arriving at the next point. The handle arriving at the new point therefore lives
        // in its predecessor, and the very first point has none.
        if (n >= 2)
            points[n - 2].second_control = mirror_point(c_, m);
        points[n - 1].first_control = m;
    }

  private:
    DocumentRecord* document_;
    ShapeRecord* path_;
    FixedPoint c_;
};

// A press that changes nothing still ends with its release.
class NoStep final : public PointDragStep {
  public:
    void draw() override {}
    void apply(FixedPoint) override {}
};

// The common end of a press that changed the path.
void finish_pen_press(DocumentRecord* document, ShapeRecord* path, uint8_t recording, FixedPoint p1,
                      FixedPoint p2)
{
    // Bounds come before the invalidation, so that the redrawn area covers the points as they now
    // stand.
    compute_shape_bounds(path);
    path->selected = 1;
    invalidate_shape(path);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    select_floater(document, path, 0, 0, 0);
    // Recording must be back in its former state before the next call, or the press itself would
    // be recorded under suppression.
    set_recording_suppressed(recording);
    record_pen_point(p1, p2);
    update_menus();
}

// A live drag finds its own end and ignores this value; only a replay without an event needs the
// given end point.
FixedPoint drag_end(const OktEventRecord* event, FixedPoint c, FixedPoint p2)
{
    return event != nullptr ? c : p2;
}

void close_path(DocumentRecord* document, ShapeRecord* path, const OktEventRecord* event, FixedPoint c,
                FixedPoint p2, uint8_t recording)
{
    // Keeps the point block in place while the references below are used across the whole drag.
    ShapeLock lock(path);
    const int32_t n = path->point_count;
    ShapePoint* points = shape_points(path);
    ShapePoint& f = points[0];
    ShapePoint& l = points[n - 1];
    f.flags |= kShapePointMarked;
    l.flags |= kShapePointHandlesShown;
    // Cleared before the drag, because draw_point_neighbourhood draws the segment from the last
    // point back to the first only for a closed outline.
    path->flags &= ~kShapeOpenPath;
    // Starts the closing joint smooth, even if no drag follows: the arriving handle lies opposite
    // the first point's outgoing one.
    l.second_control = mirror_point(f.anchor, f.first_control);
    // As the end of an open path the last point had no segment kind; now a segment leaves it.
    set_segment_kind(l);
    refresh_closing_copy(path);
    show_shape_cursor(kCursorPointDrag);
    CloseStep step(document, path);
    PointDragOptions options;
    FixedPoint last = c;
    (void)run_point_drag(*document, event, c, drag_end(event, c, p2), step, options, &last);
    refresh_closing_copy(path);
    lock.release();
    compute_shape_bounds(path);
    invalidate_shape(path);
    // The path took the open-shape switches when it was made; closing it replaces them with the
    // closed-shape ones.
    set_fill_and_stroke(path, kFillClosedShapes, kStrokeClosedShapes);
    (void)set_shape_tree_orientation(path, 1);
    // The script records the point the drag really reached, or the given end point when replaying.
    finish_pen_press(document, path, recording, c, event != nullptr ? last : p2);
}

void corner_last_point(DocumentRecord* document, ShapeRecord* path, const OktEventRecord* event, FixedPoint c,
                       FixedPoint p2, uint8_t recording)
{
    ShapeLock lock(path);
    ShapePoint& l = shape_points(path)[path->point_count - 1];
    // The old kind bits are removed before the new one is set, so that the two cannot mix. The
    // kind is temporary and goes again after the drag.
    l.flags = (l.flags & ~kShapePointKindMask) | kShapePointMarked | kShapePointCornerBit | kShapePointCubic;
    show_shape_cursor(kCursorPointDrag);
    CornerStep step(document, path);
    PointDragOptions options;
    FixedPoint last = c;
    // A press without a drag pulls the outgoing handle back onto the anchor, so the next segment
    // leaves the point without a handle of its own.
    if (!run_point_drag(*document, event, c, drag_end(event, c, p2), step, options, &last))
        l.first_control = l.anchor;
    l.flags &= ~(kShapePointKindMask | kShapePointHandlesShown);
    refresh_closing_copy(path);
    lock.release();
    finish_pen_press(document, path, recording, c, event != nullptr ? last : p2);
}

void append_point(DocumentRecord* document, ShapeRecord* path, const OktEventRecord* event, FixedPoint c,
                  FixedPoint p2, uint8_t recording)
{
    // The count before the addition, and so the index of the new point. The caller has already
    // reserved room for n + 1 points and the closing copy.
    const int32_t n = path->point_count;
    ShapePoint* points = shape_points(path);
    // The former end point gains a successor: it loses its selection and gets a segment kind, and
    // the handle arriving at the new point starts on that point's anchor.
    if (n >= 1) {
        ShapePoint& l = points[n - 1];
        l.flags = (l.flags & ~(kShapePointSelected | kShapePointKindMask)) | kShapePointCubic |
                  kShapePointHandlesShown;
        l.second_control = c;
    }
    path->flags |= kShapeOpenPath;
    path->point_count = int16_t(n + 1);
    ShapeLock lock(path);
    ShapePoint& added = points[n];
    // This slot held the closing copy of the first point, so it is wiped before the new point's
    // values go in; the copy is then written one slot further on.
    added = ShapePoint{};
    added.flags = kMarkedWithKind;
    added.anchor = added.first_control = added.second_control = c;
    refresh_closing_copy(path);
    show_shape_cursor(kCursorPointDrag);
    AppendStep step(document, path, c);
    PointDragOptions options;
    FixedPoint last = c;
    (void)run_point_drag(*document, event, c, drag_end(event, c, p2), step, options, &last);
    // Only a provisional value: the next append or the closing of the path sets this handle anew,
    // since it belongs to a segment that does not exist yet.
    added.second_control = added.first_control;
    added.flags &= ~kShapePointKindMask;
    refresh_closing_copy(path);
    lock.release();
    // make_pen_path built the channel list while the path was still empty, so it is rebuilt now
    // that the first point exists.
    if (n == 0) {
        rebuild_channel_list();
        update_ui_for_current_floater(1);
    }
    finish_pen_press(document, path, recording, c, event != nullptr ? last : p2);
}

// The path a press extends: the one whose end point is the only selected
// point, else the open shape whose end anchor was pressed; null for a new one.
ShapeRecord* path_to_extend(DocumentRecord* document, FixedPoint probe)
{
    ShapeRecord* path = nullptr;
    PointRef end;
    if (selected_end_point(document, &end)) {
        // Points are added only behind the last one. If the first point is the selected one, the
        // order is reversed to make it the last; if that fails, the selection yields no path.
        if (end.index == end.shape->point_count - 1 || reverse_open_shape_points(end.shape) != 0)
            path = end.shape;
    }
    // The hit test leaves its result in shape_point_hit. It runs after the reversal above, so the
    // index it reports fits the present order.
    if (!hit_test_shape_points(document, probe) || shape_point_hit.kind != kHitAnchor)
        return path;
    ShapeRecord* hit = shape_point_hit.shape;
    const int32_t last = hit->point_count - 1;
    if (!outline_is_open(*hit) || (shape_point_hit.index != 0 && shape_point_hit.index != last))
        return path;
    // A hit on the path already chosen must not reverse it: with point 4 of 5 selected, a press on
    // point 0 has to stay a press on the first point, which pen_action turns into closing. Another
    // shape is reversed if its first point was pressed.
    if (shape_point_hit.index == last || hit == path || reverse_open_shape_points(hit) != 0)
        return hit;
    return path;
}

// The pen cursor's walk: topmost first, entering only the groups that are
// expanded in the layers list; true when an anchor was hit.
bool hit_expanded_anchor(CircularList* head, int depth)
{
    if (head == nullptr || head->next == nullptr || depth >= kShapeTreeDepth)
        return false;
    for (CircularList* node = head->previous; node != head; node = node->previous) {
        auto* layer = static_cast<FloaterRecord*>(node);
        if (layer->type == kFloaterGroup) {
            // The children of a collapsed group are passed over, and the walk goes on with the
            // next layer below.
            if (layer->expanded && hit_expanded_anchor(&layer->floaters, depth + 1))
                return true;
        } else if (layer->type == kFloaterShape && hit_shape_point_cb(nullptr, layer) == 0) {
            // The callback answers 0 for a hit, and the details are then read from
            // shape_point_hit.
            return true;
        }
    }
    return false;
}

bool is_first_or_last(const ShapePointHit& hit)
{
    return hit.index == 0 || hit.index == hit.shape->point_count - 1;
}

} // namespace

// Must run after any change to the first point or to the count. The block needs room for one point
// more than point_count; an outline without points is left alone.
void refresh_closing_copy(ShapeRecord* outline)
{
    ShapePoint* points = shape_points(outline);
    if (points != nullptr && outline->point_count > 0)
        points[outline->point_count] = points[0];
}

void show_shape_cursor(int16_t id)
{
    if (const OktCursor* cursor = load_cursor(id))
        OktSetCursor(cursor);
}

void show_tracking_point(FixedPoint point)
{
    if (point.x == last_tracking_point.x && point.y == last_tracking_point.y)
        return;
    last_tracking_point = point;
    // The fields of the point are given vertical first, hence y before x.
    set_info_point(OktPoint{int16_t(view_round(point.y)), int16_t(view_round(point.x))});
    redraw_state_objects(kInfoXYState, true);
}

FixedPoint snap_tracked_point(DocumentRecord& document, OktPoint* window_point)
{
    // An active grid takes precedence, and guides are then not consulted. In both cases the window
    // point is rewritten to the snapped position, so the drag loop can compare snapped pixels.
    if (grid_shown && grid_snap) {
        FixedPoint picture = picture_window_point_to_fixed(document, *window_point);
        snap_to_grid(&picture);
        *window_point = picture_fixed_to_window_point(document, picture);
        // Returns the grid point itself, not one converted back from whole window pixels, which
        // would lose precision.
        return picture;
    }
    if (document.guides != nullptr && document.guides->shown && document.guides->snap)
        *window_point = snap_point_to_guides(*window_point);
    return picture_window_point_to_fixed(document, *window_point);
}

bool run_point_drag(DocumentRecord& document, const OktEventRecord* event, FixedPoint start, FixedPoint end,
                    PointDragStep& step, const PointDragOptions& options, FixedPoint* last)
{
    *last = start;
    // Replay: no mouse is tracked and nothing is drawn. An end equal to the start counts as no
    // drag, unless the options ask for the step anyway.
    if (event == nullptr) {
        if (!options.replay_unmoved && end.x == start.x && end.y == start.y)
            return false;
        step.apply(end);
        *last = end;
        return true;
    }
    const OktPoint press = event->where;
    OktPoint previous = press;
    const uint32_t ticks = OktTickCount();
    bool stepped = false;
    // Draw calls come in pairs over unchanged points: this one is matched by the draw before the
    // first apply or, without any movement, by the one after the loop. A step may therefore change
    // its points only in apply.
    step.draw();
    for (;;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document.window, &at, &kind);
        if (kind != kTrackMouseMoved)
            break;
        // With a slow start, a move is ignored while it is both early and within the slop on both
        // axes. Exceeding either limit starts the drag, and after the first step the test no
        // longer applies.
        if (options.slow_start && !stepped && OktTickCount() - ticks < kDragDelayTicks &&
            std::abs(at.h - press.h) < kDragSlopPixels && std::abs(at.v - press.v) < kDragSlopPixels)
            continue;
        const FixedPoint m = snap_tracked_point(document, &at);
        if (options.show_tracking)
            show_tracking_point(m);
        // Compared after snapping, so moving the mouse within reach of the same grid point causes
        // no new step.
        if (at.h == previous.h && at.v == previous.v)
            continue;
        previous = at;
        step.draw();
        step.apply(m);
        step.draw();
        *last = m;
        stepped = true;
    }
    step.draw();
    // False means that no step was applied, which corner_last_point takes as a plain click.
    return stepped;
}

void draw_point_neighbourhood(DocumentRecord* document, ShapeRecord* outline, int32_t index)
{
    int32_t n = 0;
    ShapePoint* points = outline_points(outline, &n);
    if (points == nullptr || index < 0 || index >= n)
        return;
    const ShapePoint& p = points[index];
    // On a closed outline the point before the first is the last; on an open one the first point
    // has none.
    const ShapePoint* previous = index > 0                    ? &points[index - 1]
                                 : !outline_is_open(*outline) ? &points[n - 1]
                                                              : nullptr;
    if (previous != nullptr && leaves_segment(*previous))
        draw_shape_segment(document, *previous, p, true);
    // A point being laid down carries a segment kind before it has a successor.
    if (leaves_segment(p) && (index + 1 < n || !outline_is_open(*outline)))
        draw_shape_segment(document, p, points[(index + 1) % n], true);
    // The predecessor is passed along because it holds the handle that arrives at this point.
    draw_point_handles(document, p, previous, true);
}

FixedPoint point_along(FixedPoint origin, int64_t dx, int64_t dy, int32_t length)
{
    const int32_t span = fixed_hypot(saturate(dx), saturate(dy));
    // Without a direction there is nothing to scale, and the division below would be by zero.
    if (span == 0)
        return origin;
    // Multiplies before dividing, in 64 bits, to keep precision. From origin (10, 20) with dx 300,
    // dy 400 and length 100, the span is 500 and the result is (70, 100).
    return {saturate(origin.x + dx * length / span), saturate(origin.y + dy * length / span)};
}

FixedPoint mirror_point(FixedPoint anchor, FixedPoint p)
{
    // Reflects each axis through the anchor: with anchor x 100 and p x 130 the result is 70.
    return {saturate(2 * int64_t(anchor.x) - p.x), saturate(2 * int64_t(anchor.y) - p.y)};
}

int32_t point_distance(FixedPoint a, FixedPoint b)
{
    return fixed_hypot(saturate(int64_t(a.x) - b.x), saturate(int64_t(a.y) - b.y));
}

void point_tool_press(OktEventRecord* event, PointToolClick click)
{
    if (event == nullptr)
        return;
    // With the command key held, the press goes to shape selection and the tool's own click
    // function is not called.
    if (event->modifiers & kOktCmdKey) {
        shape_selection_click(event);
        return;
    }
    (void)click(event, FixedPoint{}, FixedPoint{});
}

void pen_tool_event(OktEventRecord* event)
{
    point_tool_press(event, pen_tool_click);
}

bool pen_tool_click(OktEventRecord* event, FixedPoint p1, FixedPoint p2)
{
    // A null event means a replay with p1 as the press and p2 as the end of the drag; with an
    // event both are ignored and the positions come from the mouse.
    DocumentRecord* document = front_document();
    if (document == nullptr || (event != nullptr && document->window == nullptr))
        return false;
    // Every way out from here on has to restore this state, either directly or through
    // finish_pen_press.
    const uint8_t recording = suppress_recording();
    OktPoint window_point = event != nullptr ? event->where : OktPoint{};
    // The path is looked for at the unsnapped position, under the pointer itself, while the new
    // point goes to the snapped one computed below.
    const FixedPoint probe = event != nullptr ? picture_window_point_to_fixed(*document, window_point) : p1;
    ShapeRecord* path = path_to_extend(document, probe);
    const FixedPoint c = event != nullptr ? snap_tracked_point(*document, &window_point) : p1;
    const PenAction action = path != nullptr ? pen_action(path, c) : PenAction::kAppend;
    const bool grows = action == PenAction::kAppend;
    // Room is secured before the undo step begins, so a full path or short memory ends the press
    // without one.
    if (grows && path != nullptr &&
        (path->point_count >= kMaxPenPathPoints || !reserve_points(path, path->point_count + 1))) {
        set_recording_suppressed(recording);
        return false;
    }
    const bool is_new = path == nullptr;
    if (is_new && (path = make_pen_path(document)) == nullptr) {
        set_recording_suppressed(recording);
        return false;
    }
    show_tracking_point(c);
    // A new path already had its undo step opened in make_pen_path. For an existing one the points
    // are noted here, before any of them changes.
    if (!is_new) {
        (void)undo_begin_objects(kLabelPenPointAdded);
        (void)undo_note_shape_points(path);
    }
    leave_selection_and_layer(document);
    deselect_all_shape_points(document);
    invalidate_shape(path);

    // Pressing the only point again leaves the path as it is, but the mouse is still followed to
    // its release and the press is recorded.
    if (action == PenAction::kCornerLast && path->point_count == 1) {
        NoStep none;
        FixedPoint last = c;
        (void)run_point_drag(*document, event, c, drag_end(event, c, p2), none, PointDragOptions{}, &last);
        set_recording_suppressed(recording);
        record_pen_point(c, event != nullptr ? last : p2);
        return true;
    }
    switch (action) {
    case PenAction::kClose:
        close_path(document, path, event, c, p2, recording);
        break;
    case PenAction::kCornerLast:
        corner_last_point(document, path, event, c, p2, recording);
        break;
    case PenAction::kAppend:
        append_point(document, path, event, c, p2, recording);
        break;
    }
    return true;
}

bool delete_path_end_point()
{
    DocumentRecord* document = front_document();
    PointRef end;
    if (document == nullptr || !selected_end_point(document, &end))
        return false;
    ShapeRecord* shape = end.shape;
    // Invalidates the old extent while the point is still there; the reduced shape is invalidated
    // again at the end.
    invalidate_shape(shape);
    (void)undo_begin_objects(kLabelEndPointDeleted);
    const int32_t n = shape->point_count;
    // Without its only point nothing would remain of the path, so the whole object is deleted.
    if (n == 1) {
        (void)undo_note_object_deleted(shape, nullptr);
        reselect_after_shape_delete();
        record_delete_back();
        return true;
    }
    (void)undo_note_shape_points(shape);
    ShapeLock lock(shape);
    ShapePoint* points = shape_points(shape);
    if (end.index == n - 1) {
        // At least two points exist here, so the index is valid. The new last point loses its
        // segment kind, since the segment it described is gone, and is selected so that the
        // command can be repeated.
        ShapePoint& new_last = points[n - 2];
        new_last.flags = (new_last.flags & ~kShapePointKindMask) | kShapePointSelected;
    } else {
        // Moves the rest down by one: with n = 4, points 1 to 3 become 0 to 2. Copying forwards is
        // correct for this overlap because the target starts before the source.
        std::copy(points + 1, points + n, points);
        points[0].flags |= kShapePointSelected;
    }
    // The count must drop before the closing copy is refreshed, or the copy would land in the old
    // slot.
    shape->point_count = int16_t(n - 1);
    refresh_closing_copy(shape);
    // The lock ends before the block is resized, and the resize comes last so that the closing
    // copy already lies within the smaller size.
    lock.release();
    OktSetHandleSize(shape->points, int32_t(shape_points_bytes(shape->point_count)));
    compute_shape_bounds(shape);
    invalidate_shape(shape);
    record_delete_back();
    return true;
}

void reselect_after_shape_delete()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // The deleted shape can no longer be current, so the first layer still selected takes its
    // place; its path is recorded only if there is one.
    make_first_selected_floater_current(document);
    if (document->current_floater != nullptr)
        record_item_selection_path(0);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
}

bool point_tool_current()
{
    return current_tool == kPenShapeTool || current_tool == kQuickCurveShapeTool ||
           current_tool == kConvertPointTool;
}

int16_t pen_tool_cursor(const OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    const bool freehand = current_tool == kQuickCurveShapeTool;
    int16_t cursor = freehand ? kCursorFreehand : kCursorPen;
    if (document != nullptr && event != nullptr) {
        PointRef end;
        const bool one_end = selected_end_point(document, &end);
        // The walk below is called directly, so the shared hit record is prepared by hand: the
        // probe is set and the old hit cleared.
        shape_point_hit.probe = picture_window_point_to_fixed(*document, event->where);
        shape_point_hit.hit = 0;
        if (hit_expanded_anchor(&document->floaters, 0) && shape_point_hit.kind == kHitAnchor &&
            outline_is_open(*shape_point_hit.shape) && is_first_or_last(shape_point_hit)) {
            // Over the end of a path other than the selected one, only the pen changes its cursor.
            // On the same path the opposite end shows closing: with point 4 of 5 selected, index 0
            // gives kCursorPenCloses and index 4 gives kCursorPenOverEnd.
            if (!one_end || shape_point_hit.shape != end.shape)
                cursor = freehand ? kCursorFreehand : kCursorPenOverEnd;
            else if (freehand)
                cursor = kCursorFreehandOverEnd;
            else
                cursor = shape_point_hit.index == (end.index != 0 ? 0 : end.shape->point_count - 1)
                             ? kCursorPenCloses
                             : kCursorPenOverEnd;
        }
    }
    show_shape_cursor(cursor);
    return cursor;
}
