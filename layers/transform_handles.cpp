// The handles of floaters that can be transformed in place: where they lie,
// how they are painted and hit, and the mouse-down that starts their drags.
#include "layers/transform_handles.h"

#include "layers/floater_groups.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/image_pyramid.h"
#include "layers/layer_adjuster_internal.h"
#include "layers/selection_state.h"
#include "palettes/thumbnail.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"
#include "shell/document_window.h"
#include "shell/front_document.h"

// Indexed by handle id. The first two values name the edge opposite the handle on x and on y, and
// the flags are true on the axes where the handle is not in the middle. Handle 1, on the left
// side, has the right edge opposite it, with x true and y false.
const TransformHandleInfo kTransformHandleTable[kTransformHandleCount] = {
    {HandleEdge::kHigh, HandleEdge::kLow, true, true},     // 0 bottom-left: right, top
    {HandleEdge::kHigh, HandleEdge::kMiddle, true, false}, // 1 left: right
    {HandleEdge::kHigh, HandleEdge::kHigh, true, true},    // 2 top-left: right, bottom
    {HandleEdge::kMiddle, HandleEdge::kHigh, false, true}, // 3 top: bottom
    {HandleEdge::kLow, HandleEdge::kHigh, true, true},     // 4 top-right: left, bottom
    {HandleEdge::kLow, HandleEdge::kMiddle, true, false},  // 5 right: left
    {HandleEdge::kLow, HandleEdge::kLow, true, true},      // 6 bottom-right: left, top
    {HandleEdge::kMiddle, HandleEdge::kLow, false, true},  // 7 bottom: top
};

TransformDragState g_transform_drag;

namespace {

// The three coordinates of each axis a handle takes, low, middle and high,
// by id.
struct HandlePlace {
    uint8_t x, y; // 0 low, 1 middle, 2 high
};
// The ids run clockwise from the bottom left, with y growing downward: id 0 is {0, 2}, low x and
// high y. The order must match kTransformHandleTable, whose edges are the opposites of these
// places.
constexpr HandlePlace kHandlePlaces[kTransformHandleCount] = {
    {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2},
};

// The sum is made in 64 bits, since two 16.16 coordinates added together can overflow 32.
int32_t handles_midpoint(int64_t a, int64_t b)
{
    return int32_t((a + b) / 2);
}

void handle_points_from(const int32_t xs[3], const int32_t ys[3], FixedPoint points[kTransformHandleCount])
{
    for (int16_t id = 0; id < kTransformHandleCount; ++id)
        points[id] = FixedPoint{xs[kHandlePlaces[id].x], ys[kHandlePlaces[id].y]};
}

// Corners at the rectangle's first and last pixels (right - 1, bottom - 1).
void handle_points_of_pixels(const OktRect& r, FixedPoint points[kTransformHandleCount])
{
    // The middle comes from the full width and only the last coordinate steps back a pixel: left
    // 10 and right 20 give 10.0, 15.0 and 19.0.
    const int32_t xs[3] = {int32_t(r.left) << 16,
                           handles_midpoint(int64_t(r.left) << 16, int64_t(r.right) << 16),
                           int32_t(r.right - 1) << 16};
    const int32_t ys[3] = {int32_t(r.top) << 16,
                           handles_midpoint(int64_t(r.top) << 16, int64_t(r.bottom) << 16),
                           int32_t(r.bottom - 1) << 16};
    handle_points_from(xs, ys, points);
}

// Carried through the walk over the selected floaters: `where` is the window point to test, and
// `found` stays at kNoTransformHandle until a square is hit.
struct HandleSearch {
    OktPoint where{};
    int16_t found = kNoTransformHandle;
};

void search_floater_handles(FloaterRecord* floater, void* context)
{
    auto& search = *static_cast<HandleSearch*>(context);
    // The walk goes on after a hit, so this test makes the first floater hit the winner. Hidden
    // and locked floaters cannot be grabbed.
    if (search.found != kNoTransformHandle || (floater->flags & (kFloaterHidden | kFloaterLocked)) != 0)
        return;
    FixedPoint points[kTransformHandleCount];
    if (!transform_handle_points(floater, points))
        return;
    OktPoint window_points[kTransformHandleCount];
    // Handles are compared in window coordinates, so their squares keep one size at every zoom.
    // The front document is known to exist here because transform_handle_at tests it before the
    // walk.
    for (int16_t id = 0; id < kTransformHandleCount; ++id)
        window_points[id] = picture_fixed_to_window_point(*g_front_document, points[id]);
    search.found = transform_handle_in_points(window_points, search.where);
}

} // namespace

// The image whose bounds the handles are taken from. Null without a pending transform, and also
// for a pyramid transform whose pyramid is absent; otherwise a pyramid gives its level 0 and other
// kinds their source as stored.
const FloaterRecord* transform_handles_source(const FloaterRecord* floater)
{
    if (!floater_has_pending_transform(floater))
        return nullptr;
    if (floater->transform_kind == kTransformPyramid)
        return floater->transform_pyramid != nullptr ? floater->transform_pyramid->levels[0] : nullptr;
    return floater->transform_source;
}

OktRect transform_handle_square(OktPoint point)
{
    return OktRect{int16_t(point.v - kHandleSquareBefore), int16_t(point.h - kHandleSquareBefore),
                   int16_t(point.v + kHandleSquareAfter), int16_t(point.h + kHandleSquareAfter)};
}

// Gives the eight points in picture coordinates, 16.16, indexed by handle id. When it returns
// false, `points` has not been written, so callers must not read it.
bool transform_handle_points(const FloaterRecord* floater, FixedPoint points[kTransformHandleCount])
{
    if (floater == nullptr)
        return false;
    switch (floater->type) {
    case kFloaterImage: {
        const FloaterRecord* source = transform_handles_source(floater);
        if (source == nullptr)
            return false;
        // The points are laid out on the untransformed source first and then each is mapped, so a
        // rotated or skewed image has its handles on its slanted corners rather than on its
        // upright bounds.
        handle_points_of_pixels(source->bounds, points);
        for (int16_t id = 0; id < kTransformHandleCount; ++id)
            map_point_affine(floater->transform, points[id].x, points[id].y, &points[id].x, &points[id].y);
        return true;
    }
    case kFloaterGroup:
        // A group holding anything but shapes has no handles. The others use the group's
        // whole-pixel bounds.
        if (!group_contains_only_shapes(floater))
            return false;
        handle_points_of_pixels(floater->bounds, points);
        return true;
    case kFloaterShape: {
        // The outline's 16.16 bounds, right and bottom as they are.
        const IntRect& e = static_cast<const ShapeRecord*>(floater)->extent;
        // The extent is 16.16 already, so it is neither shifted nor stepped back a pixel as the
        // bounds of images and groups are.
        const int32_t xs[3] = {e.left, handles_midpoint(e.left, e.right), e.right};
        const int32_t ys[3] = {e.top, handles_midpoint(e.top, e.bottom), e.bottom};
        handle_points_from(xs, ys, points);
        return true;
    }
    default:
        // Text floaters cannot be made yet; every other kind has no handles.
        return false;
    }
}

int16_t transform_handle_in_points(const OktPoint window_points[kTransformHandleCount], OktPoint where)
{
    // On a small floater the squares can overlap; the hit order then decides which handle gets the
    // press.
    for (const int16_t id : kTransformHandleHitOrder) {
        const OktRect square = transform_handle_square(window_points[id]);
        if (OktPtInRect(where, &square))
            return id;
    }
    return kNoTransformHandle;
}

namespace {

// The window squares of the floater's handles, which reach past its bounds
// (none when it has no handles): the squares the old handles were drawn in
// are repainted with the floater's old and new bounds, so that none is left.
size_t handle_squares(const DocumentRecord& document, const FloaterRecord* floater,
                      OktRect out[kTransformHandleCount])
{
    FixedPoint points[kTransformHandleCount];
    if (!transform_handle_points(floater, points))
        return 0;
    // Either all eight squares are filled or none is, so callers go by the returned count and
    // never read `out` after a 0.
    for (int16_t id = 0; id < kTransformHandleCount; ++id)
        out[id] = transform_handle_square(picture_fixed_to_window_point(document, points[id]));
    return size_t(kTransformHandleCount);
}

} // namespace

void draw_transform_handles()
{
    DocumentRecord* document = g_front_document;
    if (document == nullptr || document->window == nullptr)
        return;
    // Only the current floater shows handles, even when several are selected.
    const FloaterRecord* floater = document->current_floater;
    if (floater == nullptr || (floater->flags & kFloaterHidden) != 0)
        return;
    FixedPoint points[kTransformHandleCount];
    if (!transform_handle_points(floater, points))
        return;
    AdjusterPortScope port(document->window);
    OktRect area{};
    document_view_origin(document, &area);
    // The squares reach past the floater, so the clip keeps them inside the document's view; it is
    // opened wide again at the end.
    OktClipRect(&area);
    // In XOR mode, painting the same squares a second time takes them away, so calls have to pair
    // up with unchanged points and view.
    OktPenMode(kOktPatXor);
    for (const int16_t id : kTransformHandleDrawOrder) {
        const OktRect square = transform_handle_square(picture_fixed_to_window_point(*document, points[id]));
        OktPaintRect(&square);
    }
    OktPenNormal();
    OktClipRect(&kOktWideOpenRect);
}

bool transform_handle_at(OktPoint window_point, int16_t* handle)
{
    HandleSearch search;
    search.where = window_point;
    // All selected floaters are searched, not just the current one, but only while there is a
    // current one.
    if (g_front_document != nullptr && g_front_document->current_floater != nullptr)
        for_each_selected_floater(search_floater_handles, &search);
    // Written on a miss as well, with kNoTransformHandle.
    if (handle != nullptr)
        *handle = search.found;
    return search.found != kNoTransformHandle;
}

bool transform_handle_hit(OktEventRecord* event, int16_t* out)
{
    int16_t id = kNoTransformHandle;
    if (event == nullptr || !transform_handle_at(event->where, &id))
        return false;
    if (out != nullptr)
        *out = 0;
    DocumentRecord* document = g_front_document;
    // Not null here: transform_handle_at finds a handle only when the front document has a current
    // floater.
    FloaterRecord* floater = document->current_floater;
    // The bounds and the handle squares are taken before the drag changes them, because the old
    // places have to be repainted afterwards.
    const OktRect before = picture_rect_to_window_rect(*document, floater->bounds);
    OktRect squares_before[kTransformHandleCount];
    const size_t squares = handle_squares(*document, floater, squares_before);
    // Without the command key any handle scales. With it, a side handle skews and a corner
    // rotates; both families of drags below follow this rule.
    const bool command = (event->modifiers & kHandleCommandKey) != 0;
    // Shapes, and groups of nothing but shapes, go to the shape drags; what remains with handles
    // is an image, which goes to the transform drags.
    if (floater->type == kFloaterShape ||
        (floater->type == kFloaterGroup && group_contains_only_shapes(floater))) {
        if (!command)
            shape_scale_drag(event, id);
        else if (is_side_handle(id))
            shape_skew_drag(event, id);
        else
            shape_rotate_drag(event, id);
    } else if (command && is_side_handle(id)) {
        transform_skew_drag(event, id);
    } else if (command) {
        transform_rotate_drag(event);
    } else {
        transform_scale_drag(event, id);
    }
    // Read again after the drag instead of reusing `floater`, and tested, since the current
    // floater may be another or none by now.
    if (FloaterRecord* current = document->current_floater) {
        // The stale mark and both thumbnail invalidations come before the dynamic floaters above
        // are updated, so that the update does not start from the look before the drag.
        current->rendered_copy_stale = 1;
        if (document->thumbnail_cache != nullptr) {
            document->thumbnail_cache->InvalidateComposite();
            document->thumbnail_cache->Invalidate(current);
        }
        update_dynamic_floaters_above(document, current);
    }
    if (document->window != nullptr) {
        // What the floater covered before the drag, and what it covers now
        // (a drag that grows the floater shows it beyond its old bounds).
        AdjusterPortScope port(document->window);
        OktInvalRect(&before);
        for (size_t i = 0; i < squares; ++i)
            OktInvalRect(&squares_before[i]);
        if (const FloaterRecord* current = document->current_floater) {
            const OktRect after = picture_rect_to_window_rect(*document, current->bounds);
            OktInvalRect(&after);
            OktRect squares_after[kTransformHandleCount];
            // The count is taken once, at the start of the loop; a floater that has no handles
            // after the drag gives 0 and adds no squares.
            for (size_t i = 0, n = handle_squares(*document, current, squares_after); i < n; ++i)
                OktInvalRect(&squares_after[i]);
        }
    }
    // The press was on a handle and has been dealt with, whatever the drag changed.
    return true;
}
