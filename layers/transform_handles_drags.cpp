// The scale, rotate and skew drags of a transformed image floater: each step
// computes a new transform from the one the drag started with and the
// pointer; only the handles follow the mouse, the pixels are rendered once
// at the release.
#include <cstdlib>

#include "layers/floater_transform.h"
#include "layers/selection_state.h"
#include "layers/transform_handles.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/dialog_controls.h"
#include "shell/front_document.h"
#include "shell/guides.h"

namespace {

// What one step of a drag came to.
enum class DragStep : uint8_t {
    kSkip,       // nothing to do at this position: the handles stay as they are
    kChanged,    // `next` holds the new transform
    kDegenerate, // no valid transform here: the handles stay erased
};

int32_t edge_coordinate(HandleEdge edge, int16_t low, int16_t high)
{
    switch (edge) {
    case HandleEdge::kLow:
        return int32_t(low) << 16;
    case HandleEdge::kHigh:
        return int32_t(high) << 16;
    default:
        return int32_t(((int64_t(low) + high) << 16) / 2);
    }
}

// Source space to picture space; the counterpart below goes the other way through the same
// transform, so a pair is only consistent when both get the same `t`.
FixedPoint map_forward(const FloaterTransform& t, FixedPoint p)
{
    FixedPoint out;
    map_point_affine(t, p.x, p.y, &out.x, &out.y);
    return out;
}

FixedPoint map_backward(const FloaterTransform& t, FixedPoint p)
{
    FixedPoint out;
    map_point_inverse(t, p.x, p.y, &out.x, &out.y);
    return out;
}

// A sign of 0 counts as positive. INT32_MIN has no positive counterpart in 32 bits, so its
// magnitude becomes INT32_MAX instead of overflowing.
int32_t fixed_magnitude_with_sign(int32_t magnitude_of, int32_t sign_of)
{
    const int32_t m =
        magnitude_of < 0 ? (magnitude_of == INT32_MIN ? INT32_MAX : -magnitude_of) : magnitude_of;
    return sign_of < 0 ? -m : m;
}

// Callers form their sums and differences in 64 bits first and clamp here, so coordinates far
// apart end at the 32-bit limit rather than wrap to the opposite sign.
int32_t saturate_fixed(int64_t value)
{
    return int32_t(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

bool drag_guides_snap(const DocumentRecord& document)
{
    return document.guides != nullptr && document.guides->shown != 0 && document.guides->snap != 0;
}

// The pointer's window point as a 16.16 picture point, snapped to the guides
// first when they ask for it.
FixedPoint drag_pointer(const DocumentRecord& document, OktPoint window_point, bool snap)
{
    // Snapping works on whole window points, so it has to come before the conversion to picture
    // coordinates.
    if (snap && drag_guides_snap(document))
        window_point = snap_point_to_guides(window_point);
    return picture_window_point_to_fixed(document, window_point);
}

// The shared frame of the three drags.
class TransformDrag {
  public:
    // Copies the floater's transform as it stands before the drag. The floater's own transform
    // changes with each step, while this copy stays fixed, so rounding does not add up from step
    // to step. The callers keep a reference to it, which lives as long as this object.
    TransformDrag(DocumentRecord* document, FloaterRecord* floater, int16_t label, bool sets_masking)
        : document_(document), floater_(floater), label_(label), sets_masking_(sets_masking),
          start_(floater->transform)
    {
    }

    const FloaterTransform& start() const { return start_; }

    // Loops until the button is released; `step` maps a window point to a
    // DragStep and fills the new transform.
    template <class Step> void run(OktPoint from, Step step)
    {
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(document_->window);
        // Starting from the mouse-down point means that events without movement fall out below: a
        // plain click computes no step and opens no undo step.
        g_transform_drag.last = from;
        for (;;) {
            OktPoint point{};
            int16_t kind = 0;
            wait_mouse_move_or_up(document_->window, &point, &kind);
            // The release ends the loop without a step of its own; the last point handled as a
            // move decides the result.
            if (kind != kTrackMouseMoved)
                break;
            if (point == g_transform_drag.last)
                continue;
            g_transform_drag.last = point;
            FloaterTransform next = floater_->transform;
            const DragStep result = step(point, &next);
            if (result == DragStep::kSkip)
                continue;
            // XOR squares vanish only when painted again at the same points, and those points
            // follow the floater's transform. The old squares must therefore go before the
            // transform is replaced below.
            erase_handles();
            if (result == DragStep::kDegenerate)
                continue; // the transform stays as the last valid step left it
            // The undo step opens at the first transform that differs, and the state is noted
            // while the floater still holds the old one. Assigning `next` earlier would make undo
            // restore the dragged transform.
            if (!changed_ && next != floater_->transform) {
                (void)undo_begin_objects(label_);
                (void)undo_note_transform_state(floater_);
                changed_ = true;
            }
            floater_->transform = next;
            draw_transform_handles();
            drawn_ = true;
        }
        // Takes the last squares off while the transform still matches them and before the pixels
        // are rendered anew.
        erase_handles();
        if (changed_)
            finish();
        OktSetPort(saved);
    }

  private:
    void erase_handles()
    {
        // Painting without this test would put squares on the screen instead of removing them, for
        // instance after a degenerate step that left none.
        if (drawn_)
            draw_transform_handles();
        drawn_ = false;
    }
    // Commits the drag once, inside the undo step that the first change opened. The floaters above
    // are updated on both sides of the render, and the undo step closes last so that all of this
    // belongs to it.
    void finish()
    {
        record_set_transform(floater_->transform, floater_->transform_retain_mask,
                             floater_->transform_interpolation);
        update_dynamic_floaters_above(document_, floater_);
        // Set for rotate and skew, not for scale, and before the render so that the render already
        // finds the flag.
        if (sets_masking_)
            floater_->mask_in_use = 1;
        (void)render_pending_transform(floater_);
        update_dynamic_floaters_above(document_, floater_);
        undo_close_step();
    }

    DocumentRecord* document_;
    FloaterRecord* floater_;
    int16_t label_;
    bool sets_masking_;
    FloaterTransform start_;
    bool changed_ = false;
    bool drawn_ = false;
};

// The front document's current floater when it is a transformed image
// floater whose source is there.
FloaterRecord* drag_target()
{
    // A result other than null also guarantees a front document with a window, which is why the
    // drags dereference g_front_document without a test of their own.
    DocumentRecord* document = g_front_document;
    if (document == nullptr || document->window == nullptr)
        return nullptr;
    FloaterRecord* floater = document->current_floater;
    return transform_handles_source(floater) != nullptr ? floater : nullptr;
}

void set_drag_cursor(int16_t id)
{
    // Without the cursor resource the current cursor stays and the drag runs all the same.
    if (const OktCursor* cursor = OktGetCursor(id))
        OktSetCursor(cursor);
}

int16_t scale_cursor(int16_t id)
{
    switch (id) {
    case kHandleBottomLeft:
        return kHandleCursorBottomLeft;
    case kHandleTopLeft:
        return kHandleCursorTopLeft;
    case kHandleTopRight:
        return kHandleCursorTopRight;
    case kHandleBottomRight:
        return kHandleCursorBottomRight;
    case kHandleLeft:
    case kHandleRight:
        return kHandleCursorHorizontal;
    default:
        return kHandleCursorVertical;
    }
}

} // namespace

// Works in source space, so a turned floater stretches along its own edges and not along the
// picture's axes. Each factor is the pointer's distance from the anchor now over that at the
// start: anchor 0, start 100 and pointer 150 give 1.5.
bool transform_scale_step(const FloaterTransform& start, const OktRect& source, int16_t id, bool shift,
                          FixedPoint s, FixedPoint p, FloaterTransform* out)
{
    if (id < 0 || id >= kTransformHandleCount)
        return false;
    const TransformHandleInfo& info = kTransformHandleTable[id];
    const FixedPoint a{edge_coordinate(info.anchor_x, source.left, source.right),
                       edge_coordinate(info.anchor_y, source.top, source.bottom)};
    if (s.x == a.x && s.y == a.y)
        return false;
    // A pointer beyond the anchor gives a negative factor, which mirrors the image: with anchor 0
    // and start 100, a pointer at -50 gives -0.5.
    int32_t qx = OktFixDiv(saturate_fixed(int64_t(p.x) - a.x), saturate_fixed(int64_t(s.x) - a.x));
    int32_t qy = OktFixDiv(saturate_fixed(int64_t(p.y) - a.y), saturate_fixed(int64_t(s.y) - a.y));
    // The longer side of the source leads, the vertical one when they are equal. Only the
    // magnitude is passed on, so each axis keeps its own mirroring: a 200 x 100 source with
    // factors 1.5 and -0.8 gets 1.5 and -1.5.
    if (shift && info.scales_horizontal && info.scales_vertical) {
        if (source.right - source.left > source.bottom - source.top)
            qy = fixed_magnitude_with_sign(qx, qy);
        else
            qx = fixed_magnitude_with_sign(qy, qx);
    }
    // A factor of 0 would flatten the image to a line and leave a matrix without an inverse.
    if (qx == 0 || qy == 0)
        return false;
    FloaterTransform t = start;
    // The transform's source point stays as it is; its destination has to move to keep the anchor
    // in place. With the anchor at 0, a source point at 50 and factor 1.5, the new destination is
    // where the starting transform puts 75.
    FixedPoint scaled{start.source_x, start.source_y};
    if (info.scales_horizontal) {
        scaled.x =
            saturate_fixed(a.x + int64_t(OktFixMul(saturate_fixed(int64_t(start.source_x) - a.x), qx)));
        // forwards_xx and forwards_yx are the picture direction of one source pixel to the right,
        // so the horizontal factor multiplies both; the vertical factor does the same for the
        // other pair.
        t.forwards_xx = OktFixMul(start.forwards_xx, qx);
        t.forwards_yx = OktFixMul(start.forwards_yx, qx);
    }
    if (info.scales_vertical) {
        scaled.y =
            saturate_fixed(a.y + int64_t(OktFixMul(saturate_fixed(int64_t(start.source_y) - a.y), qy)));
        t.forwards_xy = OktFixMul(start.forwards_xy, qy);
        t.forwards_yy = OktFixMul(start.forwards_yy, qy);
    }
    const FixedPoint dest = map_forward(start, scaled);
    t.dest_x = dest.x;
    t.dest_y = dest.y;
    // The backwards matrix is derived from the forwards one, so it is recomputed after the last
    // forwards entry is set.
    update_backwards_matrix(&t);
    *out = t;
    return true;
}

bool transform_rotate_step(const FloaterTransform& start, FixedPoint centre, FixedPoint s, FixedPoint p,
                           FloaterTransform* out)
{
    // A pointer on the centre has no angle: the position is passed over.
    if (p.x == centre.x && p.y == centre.y)
        return false;
    // The angle runs from the start pointer to the current one, so grabbing a handle off its exact
    // point causes no jump. About centre (0, 0), going from (10, 0) to (0, 10) is a quarter turn
    // and carries a destination at (30, 0) to (0, 30).
    const int32_t theta =
        OktFixATan2(saturate_fixed(int64_t(p.x) - centre.x), saturate_fixed(int64_t(p.y) - centre.y)) -
        OktFixATan2(saturate_fixed(int64_t(s.x) - centre.x), saturate_fixed(int64_t(s.y) - centre.y));
    const OktFract c = OktFracCos(theta), sn = OktFracSin(theta);
    const int32_t dx = saturate_fixed(int64_t(start.dest_x) - centre.x);
    const int32_t dy = saturate_fixed(int64_t(start.dest_y) - centre.y);
    // x cos - y sin and x sin + y cos of two 16.16 values.
    const auto turned_x = [&](int32_t x, int32_t y) { return int64_t(OktFracMul(x, c)) - OktFracMul(y, sn); };
    const auto turned_y = [&](int32_t x, int32_t y) { return int64_t(OktFracMul(x, sn)) + OktFracMul(y, c); };
    FloaterTransform t = start;
    // The destination is a point and turns about the centre. The matrix columns below are
    // directions, so they turn without the centre being added.
    t.dest_x = saturate_fixed(centre.x + turned_x(dx, dy));
    t.dest_y = saturate_fixed(centre.y + turned_y(dx, dy));
    t.forwards_xx = saturate_fixed(turned_x(start.forwards_xx, start.forwards_yx));
    t.forwards_yx = saturate_fixed(turned_y(start.forwards_xx, start.forwards_yx));
    t.forwards_xy = saturate_fixed(turned_x(start.forwards_xy, start.forwards_yy));
    t.forwards_yy = saturate_fixed(turned_y(start.forwards_xy, start.forwards_yy));
    update_backwards_matrix(&t);
    *out = t;
    return true;
}

// Moves one side of the image by d and holds the opposite one, by spreading d over the source's
// width or height. A right side pulled down 50 on a source 100 wide adds 0.5 to forwards_yx.
bool transform_skew_step(const FloaterTransform& start, const OktRect& source, int16_t id, FixedPoint d,
                         FloaterTransform* out)
{
    const int32_t w = source.right - source.left, h = source.bottom - source.top;
    if (w <= 0 || h <= 0 || !is_side_handle(id) || id >= kTransformHandleCount)
        return false;
    const auto plus = [](int32_t a, int64_t b) { return saturate_fixed(a + b); };
    FloaterTransform t = start;
    switch (id) {
    case kHandleLeft:
        // With the source point on the left edge, that edge follows the pointer. Taking d / w off
        // each column of pixels cancels the shift at the right edge: d - w * (d / w) is 0, up to
        // the truncation of the division.
        t.dest_x = plus(start.dest_x, d.x);
        t.dest_y = plus(start.dest_y, d.y);
        t.forwards_xx = plus(start.forwards_xx, -int64_t(d.x / w));
        t.forwards_yx = plus(start.forwards_yx, -int64_t(d.y / w));
        break;
    case kHandleTop:
        t.dest_x = plus(start.dest_x, d.x);
        t.dest_y = plus(start.dest_y, d.y);
        t.forwards_xy = plus(start.forwards_xy, -int64_t(d.x / h));
        t.forwards_yy = plus(start.forwards_yy, -int64_t(d.y / h));
        break;
    case kHandleRight:
        t.forwards_xx = plus(start.forwards_xx, int64_t(d.x / w));
        t.forwards_yx = plus(start.forwards_yx, int64_t(d.y / w));
        break;
    default: // kHandleBottom
        t.forwards_xy = plus(start.forwards_xy, int64_t(d.x / h));
        t.forwards_yy = plus(start.forwards_yy, int64_t(d.y / h));
        break;
    }
    // A determinant of 0 means that the sides have fallen onto one line, and such a matrix cannot
    // be inverted. The products are rounded to 16.16, so a nearly flat image can count as flat
    // too.
    if (int64_t(OktFixMul(t.forwards_xx, t.forwards_yy)) - OktFixMul(t.forwards_xy, t.forwards_yx) == 0)
        return false;
    update_backwards_matrix(&t);
    *out = t;
    return true;
}

void transform_scale_drag(OktEventRecord* event, int16_t id)
{
    FloaterRecord* floater = drag_target();
    if (floater == nullptr || event == nullptr || id < 0 || id >= kTransformHandleCount)
        return;
    DocumentRecord& document = *g_front_document;
    const OktRect source = transform_handles_source(floater)->bounds;
    TransformDrag drag(&document, floater, kUndoLabelTransformScale, false);
    const FloaterTransform& start = drag.start();
    const TransformHandleInfo& info = kTransformHandleTable[id];
    // The start point is mapped back through the starting transform, like every later pointer, so
    // the two can be compared in source space. It is not snapped to the guides, while the later
    // points are.
    g_transform_drag.start = map_backward(start, picture_window_point_to_fixed(document, event->where));
    g_transform_drag.fixed = FixedPoint{edge_coordinate(info.anchor_x, source.left, source.right),
                                        edge_coordinate(info.anchor_y, source.top, source.bottom)};
    g_transform_drag.scales_h = info.scales_horizontal ? 1 : 0;
    g_transform_drag.scales_v = info.scales_vertical ? 1 : 0;
    set_drag_cursor(scale_cursor(id));
    // Shift is read once from the mouse-down; pressing or releasing it during the drag changes
    // nothing.
    const bool shift = (event->modifiers & kHandleShiftKey) != 0;
    drag.run(event->where, [&](OktPoint point, FloaterTransform* next) {
        const FixedPoint p = map_backward(start, drag_pointer(document, point, true));
        return transform_scale_step(start, source, id, shift, g_transform_drag.start, p, next)
                   ? DragStep::kChanged
                   : DragStep::kSkip;
    });
}

void transform_rotate_drag(OktEventRecord* event)
{
    FloaterRecord* floater = drag_target();
    if (floater == nullptr || event == nullptr)
        return;
    DocumentRecord& document = *g_front_document;
    TransformDrag drag(&document, floater, kUndoLabelTransformRotate, true);
    const FloaterTransform& start = drag.start();
    const OktRect& b = floater->bounds;
    // The centre is taken once, before any step, and keeps half pixels: a left of 10 and a right
    // of 21 give 15.5.
    g_transform_drag.fixed = FixedPoint{int32_t(((int64_t(b.left) + b.right) << 16) / 2),
                                        int32_t(((int64_t(b.top) + b.bottom) << 16) / 2)};
    g_transform_drag.start = picture_window_point_to_fixed(document, event->where);
    g_transform_drag.scales_h = g_transform_drag.scales_v = 0;
    set_drag_cursor(kHandleCursorRotate);
    drag.run(event->where, [&](OktPoint point, FloaterTransform* next) {
        // Rotation passes no snapping, unlike the other two drags.
        const FixedPoint p = drag_pointer(document, point, false);
        return transform_rotate_step(start, g_transform_drag.fixed, g_transform_drag.start, p, next)
                   ? DragStep::kChanged
                   : DragStep::kSkip;
    });
}

void transform_skew_drag(OktEventRecord* event, int16_t id)
{
    FloaterRecord* floater = drag_target();
    if (floater == nullptr || event == nullptr || !is_side_handle(id) || id >= kTransformHandleCount)
        return;
    const OktRect source = transform_handles_source(floater)->bounds;
    // The steps divide by the source's sizes: an empty source starts no skew.
    if (source.right <= source.left || source.bottom <= source.top)
        return;
    DocumentRecord& document = *g_front_document;
    TransformDrag drag(&document, floater, kUndoLabelTransformSkew, true);
    const FloaterTransform& start = drag.start();
    g_transform_drag.start = picture_window_point_to_fixed(document, event->where);
    // A skew has no anchor or centre, so the start point fills the field in place of a value from
    // an earlier drag.
    g_transform_drag.fixed = g_transform_drag.start;
    g_transform_drag.scales_h = g_transform_drag.scales_v = 0;
    set_drag_cursor(id == kHandleLeft || id == kHandleRight ? kHandleCursorSkewHorizontalSide
                                                            : kHandleCursorSkewVerticalSide);
    drag.run(event->where, [&](OktPoint point, FloaterTransform* next) {
        const FixedPoint p = drag_pointer(document, point, true);
        const FixedPoint d{saturate_fixed(int64_t(p.x) - g_transform_drag.start.x),
                           saturate_fixed(int64_t(p.y) - g_transform_drag.start.y)};
        // A refused step hides the handles here, where the other drags leave them standing. A
        // release at such a point still commits the last valid transform.
        return transform_skew_step(start, source, id, d, next) ? DragStep::kChanged : DragStep::kDegenerate;
    });
}
