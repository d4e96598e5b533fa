// shapes/vector/shape_point_selection.cpp: the point marks, the selection
// operations, the hit tests, the point collection, the drag machinery and
// "control_point_scan" (shape_point_selection.h). The gestures are in
// shape_point_gestures.cpp.
#include "shapes/vector/shape_point_selection.h"

#include <algorithm>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "platform/okt_events.h"
#include "platform/okt_windows.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/bare_command.h"
#include "script/recording.h"
#include "shapes/paths/stroke_outline.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_tree_walk.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"

// The selection lives in flags on the shape points, which the functions here set, test and draw by
// walking a tree of layers. A gesture first calls set_point_toggle_mode, which stores this mode
// and clears the redraw marks. The toggles then obey the mode and set the marks again, and the
// redraw functions find the touched shapes by them. Finally sync_layer_selection_from_points
// carries the result over to the selected bytes of the layers.
bool point_toggle_mode = false;
// Written by find_shape_point_at on a hit and left alone on a miss, so it may be read only after
// that function has answered true. It holds the outline that owns the point and the entry's index
// there.
PointRef last_point_hit;
// collect_selected_points appends to this and does not reset the count. The count can end one
// above the number of slots, so a reader must limit its index by both.
PointCollection point_collection;

namespace {

constexpr int16_t kRedrawMargin = 4;

// Applies `each` to entries 0 to n - 1 of every outline of the shape.
template <class Each> void for_each_point_of(ShapeRecord* shape, Each&& each)
{
    for_each_outline_point(shape, [&](ShapePoint& point, const ShapePoint&) {
        each(point);
        return true;
    });
}

// Any of entries 0 to n - 1 of any outline of the shape has a flag of `mask`.
bool shape_has_points_with(ShapeRecord* shape, uint32_t mask)
{
    // The outline walk answers false when its visitor stops it. The visitor stops at the first
    // flagged point, hence the negation.
    return !for_each_outline(shape, [&](ShapeRecord* outline) {
        int32_t n = 0;
        const ShapePoint* points = outline_points(outline, &n);
        for (int32_t i = 0; i < n; ++i)
            if (points[i].flags & mask)
                return false;
        return true;
    });
}

// The layers of a front document's tree, shapes that take no hits included.
template <class Visit> void for_each_front_shape(Visit&& visit)
{
    if (DocumentRecord* document = front_document())
        for_each_shape_in(&document->floaters, false, [&](ShapeRecord* shape) {
            visit(shape);
            return true;
        });
}

// Without this, marks left by an earlier gesture would widen the area redrawn at the end of the
// next one.
void clear_redraw_marks()
{
    for_each_front_shape([](ShapeRecord* shape) {
        for_each_point_of(shape, [](ShapePoint& p) { p.flags &= ~kShapePointRedraw; });
    });
}

void set_tree_points(FloaterRecord* layer, uint32_t set, uint32_t clear)
{
    const auto apply = [&](ShapeRecord* shape) {
        // Clearing comes before setting, so a flag in both masks ends up set. The shape is
        // invalidated even if no flag changed.
        for_each_point_of(shape, [&](ShapePoint& p) { p.flags = (p.flags & ~clear) | set; });
        invalidate_shape(shape);
        return true;
    };
    if (layer == nullptr)
        return;
    // A shape is handled alone and a group through the shapes found in it; a layer of another type
    // is left as it is.
    if (layer->type == kFloaterShape)
        apply(static_cast<ShapeRecord*>(layer));
    else if (layer->type == kFloaterGroup)
        for_each_shape_in(&layer->floaters, false, apply);
}

// Stores the marked state of every layer of the list into its selected
// byte; answers whether anything in the list is marked.
bool sync_list(CircularList* head, bool* changed, int depth)
{
    bool any = false;
    // A head with a null `next` is an unlinked list, and the depth limit bounds the recursion.
    // Both count as unmarked, so a group right at the limit gets its selected byte cleared.
    if (head->next == nullptr || depth >= kShapeTreeDepth)
        return false;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* layer = static_cast<FloaterRecord*>(node);
        bool marked = false;
        if (layer->type == kFloaterShape)
            marked = shape_has_points_with(static_cast<ShapeRecord*>(layer), kShapePointMarked);
        else if (layer->type == kFloaterGroup)
            marked = sync_list(&layer->floaters, changed, depth + 1);
        // The byte is compared as a truth value, so `changed` is raised only by a real difference.
        // It is never reset here, which lets one flag serve the whole recursion.
        if ((layer->selected != 0) != marked) {
            layer->selected = marked ? 1 : 0;
            *changed = true;
        }
        // The loop goes on after the first marked layer, because each layer still needs its own
        // byte stored.
        any = any || marked;
    }
    return any;
}

bool is_successor_selected(const ShapePoint* points, int32_t n, int32_t i, bool closed)
{
    // On a closed outline the last point is followed by entry 0; on an open one it has no
    // successor, so the answer is false.
    if (i + 1 < n)
        return points[i + 1].flags & kShapePointSelected;
    return closed && (points[0].flags & kShapePointSelected);
}

void execute_control_point_scan()
{
    (void)sync_layer_selection_from_points();
}

constexpr BareCommand kControlPointScanCommand{"control_point_scan", kControlPointScanToken,
                                               kControlPointScanFlags, "control_point_scan\n",
                                               execute_control_point_scan};

} // namespace

// ---- the toggle rules

void toggle_point_selected(ShapePoint& point)
{
    // With the mode off, toggling only ever selects; with it on, a selected point is deselected.
    // Both branches set the redraw mark, since a point that was just deselected has to be
    // repainted as well.
    if (point_toggle_mode && (point.flags & kShapePointSelected))
        point.flags = (point.flags & ~kShapePointSelected) | kShapePointRedraw;
    else
        point.flags |= kShapePointSelected | kShapePointRedraw;
}

// Follows the same rule as toggle_point_selected, for the handles flag. The selected flag is not
// touched, so a point can show its handles without being selected.
void toggle_handles_shown(ShapePoint& point)
{
    if (point_toggle_mode && (point.flags & kShapePointHandlesShown))
        point.flags = (point.flags & ~kShapePointHandlesShown) | kShapePointRedraw;
    else
        point.flags |= kShapePointHandlesShown | kShapePointRedraw;
}

void set_point_toggle_mode(bool shift, bool keep)
{
    point_toggle_mode = shift;
    // With shift the old selection stays and is toggled; `keep` preserves it without shift. The
    // redraw marks are cleared in either case, so a caller has to do this before its first toggle
    // and not between toggles.
    if (!shift && !keep)
        deselect_shape_points_and_redraw();
    clear_redraw_marks();
}

// ---- selection operations

void select_all_shape_points()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // Reaches shapes that take no hits as well, unlike the clicks and the rubber band. The
    // selected byte of each shape is set directly, while the bytes of groups are not written here.
    for_each_front_shape([](ShapeRecord* shape) {
        shape->selected = 1;
        for_each_point_of(shape, [](ShapePoint& p) {
            p.flags = (p.flags | kShapePointSelected) & ~kShapePointHandlesShown;
        });
    });
    invalidate_shapes_with(document, kShapePointSelected);
}

void deselect_shape_points_and_redraw()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // Must run while the flags are still set, because the area is found through them; after the
    // deselection it would come out empty.
    invalidate_shapes_with(document, kShapePointSelected);
    deselect_all_shape_points(document);
}

void show_shape_tree_points(FloaterRecord* layer)
{
    set_tree_points(layer, kShapePointSelected, kShapePointHandlesShown);
}

void hide_shape_tree_points(FloaterRecord* layer)
{
    set_tree_points(layer, 0, kShapePointMarked);
}

void select_shape_points(ShapeRecord* shape)
{
    // In toggle mode each point flips by itself, so a partly selected shape ends up inverted: with
    // points 0 and 1 of 4 selected, 2 and 3 are selected afterwards.
    if (shape != nullptr)
        for_each_point_of(shape, [](ShapePoint& p) { toggle_point_selected(p); });
}

bool all_shape_points_selected(ShapeRecord* shape)
{
    if (shape == nullptr)
        return false;
    // An outline without points does not stop the walk, so it counts as fully selected. A null
    // shape was answered with false above.
    return for_each_outline(shape, [](ShapeRecord* outline) {
        int32_t n = 0;
        const ShapePoint* points = outline_points(outline, &n);
        for (int32_t i = 0; i < n; ++i)
            if (!(points[i].flags & kShapePointSelected))
                return false;
        return true;
    });
}

bool sync_layer_selection_from_points()
{
    DocumentRecord* document = front_document();
    if (document != nullptr) {
        bool changed = false;
        (void)sync_list(&document->floaters, &changed, 0);
        // The follow-up work runs only when a selected byte really changed, so repeated calls with
        // the same points skip it.
        if (changed)
            finish_floater_conversion();
    }
    // Recorded even when nothing changed and when there is no front document.
    record_token(kControlPointScanToken);
    return true;
}

// ---- hit tests

bool find_shape_point_at(FloaterRecord* container, FixedPoint point)
{
    if (container == nullptr)
        return false;
    // The first anchor near the point in walk order wins, not the nearest one. Stopping the inner
    // walk makes it answer false, which stops the outer walk too, and the negation turns that into
    // a hit.
    return !for_each_shape_in(&container->floaters, false, [&](ShapeRecord* shape) {
        if (!shape_takes_hits(*shape))
            return true;
        return for_each_outline(shape, [&](ShapeRecord* outline) {
            int32_t n = 0;
            const ShapePoint* points = outline_points(outline, &n);
            for (int32_t i = 0; i < n; ++i) {
                if (point_near(point, points[i].anchor)) {
                    last_point_hit = {outline, int16_t(i)};
                    return false;
                }
            }
            return true;
        });
    });
}

ShapeRecord* topmost_filled_shape_at(FloaterRecord* container, FixedPoint point)
{
    ShapeRecord* found = nullptr;
    // This walk passes `true` where the others pass `false`, and it ends at the first shape that
    // qualifies. A shape whose fill is off is passed over, so a press can reach a filled shape
    // beneath it.
    if (container != nullptr)
        for_each_shape_in(&container->floaters, true, [&](ShapeRecord* shape) {
            if (shape_takes_hits(*shape) && (shape->flags & kFloaterFillOn) &&
                point_in_shape_fill(point, shape))
                found = shape;
            return found == nullptr;
        });
    return found;
}

bool shape_outline_hit(FixedPoint point, ShapeRecord* shape)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || shape == nullptr)
        return false;
    // Anchors are tested before shape_takes_hits, so an anchor counts even on a shape that takes
    // no hits; its segments do not.
    const bool anchor = !for_each_outline(shape, [&](ShapeRecord* outline) {
        int32_t n = 0;
        const ShapePoint* points = outline_points(outline, &n);
        for (int32_t i = 0; i < n; ++i)
            if (point_near(point, points[i].anchor))
                return false;
        return true;
    });
    if (anchor)
        return true;
    // The extent is grown by one unit on each side, so a point just outside the bounds still gets
    // the segment test. Other points are turned away before that costlier search.
    IntRect grown = shape->extent;
    grown.InsetBy(-kFixedOne, -kFixedOne);
    if (!grown.ContainsPoint(point) || !shape_takes_hits(*shape))
        return false;
    int32_t segment = 0, t = 0;
    return find_segment_on_shape(shape, point, kSegmentHitPixels * picture_inverse_zoom(*document), &segment,
                                 &t);
}

bool shape_point_selection_active(uint16_t modifiers)
{
    // Two tools work on points at all times; the ones listed below do so only while the command
    // key is held.
    if (current_tool == 14 || current_tool == 25)
        return true;
    if (!(modifiers & kOktCmdKey))
        return false;
    switch (current_tool) {
    case 5:
    case 9:
    case 10:
    case 11:
    case 12:
    case 15:
    case 16:
    case 17:
    case 18:
        return true;
    default:
        return false;
    }
}

// ---- the point collection

void collect_selected_points(FloaterRecord* container)
{
    if (container == nullptr || front_document() == nullptr) {
        show_message_box("ShapeSel: Big Problem!");
        return;
    }
    for_each_shape_in(&container->floaters, false, [](ShapeRecord* shape) {
        for_each_outline(shape, [](ShapeRecord* outline) {
            int32_t n = 0;
            const ShapePoint* points = outline_points(outline, &n);
            // The count is allowed to pass the slots by one and then the loop stops. A full
            // collection and one that was too small can thus be told apart, and the write below
            // stays within the slots.
            for (int32_t i = 0; i < n && point_collection.count <= kPointCollectionSlots; ++i) {
                if (!(points[i].flags & kShapePointSelected))
                    continue;
                if (point_collection.count < kPointCollectionSlots)
                    point_collection.slots[point_collection.count] = {outline, int16_t(i)};
                ++point_collection.count;
            }
            return true;
        });
        return true;
    });
}

bool has_several_selected_points()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // The count is reset here because the collector only appends. The collection is refilled as a
    // side effect, so earlier contents are lost.
    point_collection.count = 0;
    collect_selected_points(document);
    return point_collection.count > 1;
}

// ---- redraw and the drag machinery

IntRect area_of_shapes_with(FloaterRecord* container, uint32_t mask)
{
    // Starts empty, so a container without a matching shape gives an empty area, which the callers
    // test for before they redraw. A shape with one flagged point adds its whole edit area.
    IntRect area;
    area.SetEmpty();
    if (container != nullptr)
        for_each_shape_in(&container->floaters, false, [&](ShapeRecord* shape) {
            if (shape_has_points_with(shape, mask))
                area.Union(shape_edit_area(shape));
            return true;
        });
    return area;
}

void invalidate_shapes_with(FloaterRecord* container, uint32_t mask)
{
    DocumentRecord* document = front_document();
    const IntRect area = area_of_shapes_with(container, mask);
    if (document != nullptr && !area.IsEmpty())
        picture_invalidate_rect(document, pixel_rect_of_area(area, kRedrawMargin));
}

void invalidate_shape(ShapeRecord* shape)
{
    DocumentRecord* document = front_document();
    if (shape == nullptr)
        return;
    // Called before the document is tested, because its side effects are wanted even when there is
    // no window to redraw.
    const IntRect area = shape_edit_area(shape); // marks it for render and drops its thumbnails
    if (document == nullptr || area.IsEmpty())
        return;
    if (document->window != nullptr) {
        const OktRect rect = window_rect_of_area(*document, area, kRedrawMargin);
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(document->window);
        OktInvalRect(&rect);
        OktSetPort(saved);
    }
    // Uses the extent without a margin, unlike the window area above, and is skipped for a shape
    // whose extent is empty.
    if (!shape->extent.IsEmpty())
        update_plugin_floaters_in_rect(document, shape, pixel_rect_of_area(shape->extent, 0), 0, 0);
}

void mark_redraw_segments(FloaterRecord* container)
{
    if (container == nullptr)
        return;
    for_each_shape_in(&container->floaters, false, [](ShapeRecord* shape) {
        for_each_outline(shape, [](ShapeRecord* outline) {
            int32_t n = 0;
            ShapePoint* points = outline_points(outline, &n);
            const bool closed = !(outline->flags & kShapeOpenPath);
            for (int32_t i = 0; i < n; ++i) {
                points[i].flags &= ~kShapePointRedraw;
                // A segment moves when either of its ends is selected, and its mark sits on the
                // point it leaves. On a closed outline of points 0, 1 and 2 with only 0 selected,
                // points 0 and 2 are marked: the segments 0-1 and 2-0 move, 1-2 does not.
                if ((points[i].flags & kShapePointSelected) || is_successor_selected(points, n, i, closed))
                    points[i].flags |= kShapePointRedraw;
            }
            if (points != nullptr) {
                // No segment leaves the last point of an open path, so its mark is taken away even
                // if the point is selected. The segment before it is marked through its successor.
                if (!closed)
                    points[n - 1].flags &= ~kShapePointRedraw;
                // The flags of entry 0 may have changed, so its copy behind the last entry is
                // renewed.
                points[n] = points[0];
            }
            return true;
        });
        return true;
    });
}

void draw_marked_segments(FloaterRecord* container)
{
    DocumentRecord* document = front_document();
    if (container == nullptr || document == nullptr)
        return;
    for_each_shape_in(&container->floaters, false, [&](ShapeRecord* shape) {
        for_each_outline(shape, [&](ShapeRecord* outline) {
            int32_t n = 0;
            const ShapePoint* points = outline_points(outline, &n);
            const bool closed = !(outline->flags & kShapeOpenPath);
            for (int32_t i = 0; i < n; ++i) {
                const bool last = i == n - 1;
                // The last point joins back to entry 0 only on a closed outline. Relies on the
                // marks from mark_redraw_segments and changes no flags, so the same call before
                // and after a move draws the same set of segments.
                if ((points[i].flags & kShapePointRedraw) && (!last || closed))
                    draw_shape_segment(document, points[i], points[last ? 0 : i + 1], true);
            }
            return true;
        });
        return true;
    });
}

bool refresh_marked_shape_bounds(FloaterRecord* container, int depth)
{
    if (container == nullptr || container->floaters.next == nullptr || depth >= kShapeTreeDepth)
        return false;
    bool changed = false;
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* layer = static_cast<FloaterRecord*>(node);
        if (layer->type == kFloaterShape) {
            auto* shape = static_cast<ShapeRecord*>(layer);
            // Only shapes with a redraw mark are measured again, so the marks must outlive the
            // move.
            if (shape_has_points_with(shape, kShapePointRedraw)) {
                compute_shape_bounds(shape);
                changed = true;
            }
        } else if (layer->type == kFloaterGroup && refresh_marked_shape_bounds(layer, depth + 1)) {
            changed = true;
            // Group bounds are computed only at the outermost level. A change in a nested group
            // travels up through the return value and leads to one call, on the group directly in
            // the starting container.
            if (depth == 0)
                compute_group_bounds(layer);
        }
    }
    return changed;
}

void offset_selected_points(FloaterRecord* container, FixedPoint delta)
{
    if (container == nullptr)
        return;
    const auto move = [&](FixedPoint& p) {
        // The sum is formed in 64 bits and clamped, so a point pushed past the coordinate range
        // stops at the limit and does not wrap to the other side.
        p.x = int32_t(std::clamp<int64_t>(int64_t(p.x) + delta.x, INT32_MIN, INT32_MAX));
        p.y = int32_t(std::clamp<int64_t>(int64_t(p.y) + delta.y, INT32_MIN, INT32_MAX));
    };
    for_each_shape_in(&container->floaters, false, [&](ShapeRecord* shape) {
        for_each_outline(shape, [&](ShapeRecord* outline) {
            int32_t n = 0;
            ShapePoint* points = outline_points(outline, &n);
            if (points == nullptr)
                return true;
            const bool closed = !(outline->flags & kShapeOpenPath);
            const bool locked = lock_shape(outline);
            // The successor test reads entry 0 before it moves: decide first.
            const bool first_selected = points[0].flags & kShapePointSelected;
            for (int32_t i = 0; i < n; ++i) {
                const bool successor =
                    i + 1 < n ? (points[i + 1].flags & kShapePointSelected) != 0 : closed && first_selected;
                // Each entry holds the controls of the segment that leaves it, so the handle on
                // the near side of an anchor is stored in the entry before. With only point 1
                // selected, its anchor and first control move along with the second control of
                // point 0, and the curve keeps its shape around the anchor.
                if (points[i].flags & kShapePointSelected) {
                    move(points[i].anchor);
                    move(points[i].first_control);
                }
                if (successor)
                    move(points[i].second_control);
            }
            // Entry 0 may have moved, so the closing copy is renewed while the outline is still
            // locked.
            points[n] = points[0];
            unlock_shape(outline, locked);
            return true;
        });
        return true;
    });
}

// ---- "control_point_scan"

uint8_t control_point_scan_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t keyword_flag)
{
    return bare_handler<kControlPointScanCommand>(op, session, header, context, keyword_flag);
}
