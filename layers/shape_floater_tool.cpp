// layers/shape_floater_tool.cpp: the rectangle and oval shape tools, their
// XOR feedback, and putting a new shape into the document.
#include <cmath>

#include "layers/channel_list.h"
#include "layers/crop_tool.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_picking.h"
#include "layers/layer_adjuster_internal.h"
#include "layers/selection_commands.h"
#include "layers/selection_state.h"
#include "layers/shape_floater.h"
#include "layers/shape_floater_internal.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/state_groups.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_colors.h"
#include "shell/alerts.h"
#include "shell/app_cursors.h"
#include "shell/cursor_feedback.h"
#include "shell/dialog_controls.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/guides.h"
#include "shell/menu_state.h"

namespace {

constexpr int16_t kShapeCursorCross = 2;
// The oval feedback: 51 points, 50 steps of 2 pi / 50 (8235 in 16.16).
constexpr int kOvalFeedbackSteps = 50;
// The step is cut to a whole number: 50 x 8235 / 65536 is 6.2828, about 0.0004 radians short of a
// full turn, so the last point falls just short of the first.
constexpr int32_t kOvalFeedbackStep = 8235;

// The kind of the XOR feedback on screen (xor_feedback_rect, shared with the
// crop tool, is its rectangle).
int16_t shape_feedback_kind = 0;

// Drawn once to show and once more to erase, so the same rectangle and kind must give the same
// pixels both times. Scrolling or zooming the view between the two calls would leave traces.
void draw_feedback_shape(DocumentRecord* document, const OktRect& rect, int16_t kind)
{
    // Whole picture pixels become 16.16 values, the form picture_fixed_to_window_point takes.
    const int32_t left = int32_t(rect.left) << 16, top = int32_t(rect.top) << 16;
    const int32_t right = int32_t(rect.right) << 16, bottom = int32_t(rect.bottom) << 16;
    switch (kind) {
    case kShapeKindDefault: {
        OktRect frame = picture_rect_to_window_rect(*document, rect);
        OktFrameRect(&frame);
        return;
    }
    case kShapeKindRectangle: {
        // The fifth corner repeats the first, which closes the frame with the fourth line.
        const FixedPoint corners[] = {
            {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
        const OktPoint first = picture_fixed_to_window_point(*document, corners[0]);
        OktMoveTo(first.h, first.v);
        for (int i = 1; i < 5; ++i) {
            const OktPoint at = picture_fixed_to_window_point(*document, corners[i]);
            OktLineTo(at.h, at.v);
        }
        return;
    }
    case kShapeKindOval: {
        // Half of the view's inverse zoom is taken off both radii. With an inverse zoom of 1.0, an
        // oval 10 pixels wide gets a horizontal radius of 5.0 - 0.5 = 4.5.
        const int32_t half_pixel = picture_inverse_zoom(*document) / 2;
        // The sums are made in double because two 16.16 edges can overflow 32 bits: 20000 << 16
        // added to itself is already past the int32_t limit.
        const double cx = (double(left) + right) / 2.0, cy = (double(top) + bottom) / 2.0;
        const double rx = (double(right) - left) / 2.0 - half_pixel;
        const double ry = (double(bottom) - top) / 2.0 - half_pixel;
        for (int i = 0; i <= kOvalFeedbackSteps; ++i) {
            const double angle = double(i) * kOvalFeedbackStep / kFixedOne;
            const FixedPoint p{int32_t(std::lround(cx + rx * std::cos(angle))),
                               int32_t(std::lround(cy + ry * std::sin(angle)))};
            const OktPoint at = picture_fixed_to_window_point(*document, p);
            if (i == 0)
                OktMoveTo(at.h, at.v);
            else
                OktLineTo(at.h, at.v);
        }
        return;
    }
    // A rectangle does not remember the direction of the drag, so the line runs from its top left
    // to its bottom right.
    case kShapeKindLine: {
        const OktPoint a = picture_fixed_to_window_point(*document, FixedPoint{left, top});
        const OktPoint b = picture_fixed_to_window_point(*document, FixedPoint{right, bottom});
        OktMoveTo(a.h, a.v);
        OktLineTo(b.h, b.v);
        return;
    }
    default:
        return;
    }
}

void set_shape_cursor()
{
    if (const OktCursor* cursor = app_cursor(kShapeCursorCross))
        OktSetCursor(cursor);
}

// The rectangle spanned by the anchor and the pointer (window points), in
// picture coordinates inside the canvas, grown by the view's pixel step.
OktRect shape_drag_rect(DocumentRecord* document, OktPoint anchor_window, OktPoint point_window, bool square)
{
    // The same step serves for clamping both points and for growing the result, so one drag
    // position is one view step wide.
    const int16_t step = view_scale_divisor(document);
    OktPoint anchor = picture_window_to_picture_point(*document, anchor_window);
    OktPoint point = picture_window_to_picture_point(*document, point_window);
    clamp_point_to_canvas(document, &anchor, step);
    clamp_point_to_canvas(document, &point, step);
    OktRect rect{};
    // With Shift held the sides are kept at a ratio of 1.0, and the canvas is handed over as the
    // limit for the squared rectangle.
    if (square)
        constrain_drag_rect(anchor, point, &rect, OktRect{0, 0, document->height, document->width}, step,
                            1.0);
    else
        OktPt2Rect(anchor, point, &rect);
    // The far edges are exclusive, so they move out by one step to take in the pixel under the
    // pointer. At step 1 a drag from (10, 10) to (14, 12) spans 4 by 2 and becomes 5 by 3.
    rect.bottom = int16_t(rect.bottom + step);
    rect.right = int16_t(rect.right + step);
    return rect;
}

} // namespace

void draw_shape_drag_feedback(const OktRect& rect, uint8_t erase_only, int16_t kind)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr)
        return;
    OktRect image{};
    document_view_origin(document, &image);
    XorFeedbackScope xor_pen(document->window, image);
    // The old feedback is erased from the stored rectangle and kind, not from the arguments, which
    // already describe the next position. It has to go before the new one is drawn.
    if (xor_feedback_drawn == 1)
        draw_feedback_shape(document, xor_feedback_rect, shape_feedback_kind);
    // Cleared on an erase-only call as well; otherwise a second erase would XOR the old outline
    // back onto the screen.
    xor_feedback_drawn = 0;
    if (!erase_only) {
        draw_feedback_shape(document, rect, kind);
        xor_feedback_rect = rect;
        shape_feedback_kind = kind;
        xor_feedback_drawn = 1;
    }
    OktClipRect(&kOktWideOpenRect);
}

void add_made_shape(DocumentRecord* document, ShapeRecord* shape, const OktRect& rect, int16_t kind,
                    int16_t recorded_flags, bool set_winding)
{
    // Each colour is set only when its flag is on; otherwise the shape keeps the one copied from
    // the template.
    if ((shape->flags & kFloaterFillOn) != 0)
        shape->fill_color = default_shape_fill_color();
    if ((shape->flags & kFloaterStrokeOn) != 0)
        shape->stroke_color = default_shape_stroke_color();
    // The bounds must be ready before the invalidation below, which repaints exactly that area.
    compute_shape_bounds(shape);
    if (set_winding)
        set_shape_tree_orientation(shape, 1);
    record_make_shape(kind, rect, recorded_flags);
    (void)undo_begin_objects(kLabelMakeShape);
    // The list is circular, so the entry before its head is the last one and the shape lands on
    // top. The insertion and its undo note both fall between the begin and the close, which makes
    // them a single step.
    list_insert_after(document->floaters.previous, shape);
    (void)undo_note_object_added(shape, nullptr);
    undo_close_step();
    picture_invalidate_rect(document, shape->bounds); // the new shape is drawn
    // Selecting comes after the insertion, when the shape is already part of the document's list.
    select_floater(document, shape, 1, 0, 0);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_dynamic_floaters_above(document, shape);
    update_menus();
}

bool create_dragged_shape(const OktRect& rect, int16_t kind)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // The outlines of rectangles and ovals have 4 points, stored as 5 because the first is
    // repeated at the end. Other kinds start with a count of 0.
    const int16_t count = kind == kShapeKindRectangle || kind == kShapeKindOval ? 4 : 0;
    ShapeRecord* shape = new_shape_floater(document, rect, kind, count, -1);
    if (shape == nullptr) {
        update_menus();
        alert_message(kAlertShapeOutOfMemory);
        return false;
    }
    // A drag records flags 0 and sets the winding, while a replayed make_shape passes its token's
    // flags and leaves the winding alone.
    add_made_shape(document, shape, rect, kind, 0, true);
    set_tool_cursor();
    return true;
}

bool shape_tool_mouse_down(OktEventRecord* event, int16_t tool)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return false;
    // Any tool number other than 12 makes a rectangle.
    const int16_t kind = tool == kOvalShapeTool ? kShapeKindOval : kShapeKindRectangle;
    set_shape_cursor();
    // The press is in the window's coordinates, as the tracking reports.
    const OktPoint anchor = event->where;
    OktPoint last_point = anchor;
    // The flag is shared with the crop tool. Starting from 0 keeps the first draw from "erasing" a
    // rectangle that is not on screen.
    xor_feedback_drawn = 0;
    OktRect rect{};
    bool moved = false;
    for (;;) {
        OktPoint point{};
        uint16_t modifiers = 0;
        int16_t what = 0;
        wait_mouse_move_or_up_timed(document->window, 0, 0.0, &point, &modifiers, &what);
        // Anything but a move ends the drag. The final rectangle is the one from the last move;
        // the position reported with the release is not used.
        if (what != kTrackMouseMoved)
            break;
        // Snapping comes before the comparison with the last point, so small movements that snap
        // to the same place redraw nothing. The anchor stays where the press was.
        if (document->guides != nullptr && document->guides->shown && document->guides->snap)
            point = snap_point_to_guides(point);
        if (point.h == last_point.h && point.v == last_point.v)
            continue;
        last_point = point;
        moved = true;
        // Shift is read at each move that gets this far, so pressing it with the pointer at rest
        // shows only at the next change of position.
        rect = shape_drag_rect(document, anchor, point, (modifiers & kOktShiftKey) != 0);
        draw_shape_drag_feedback(rect, 0, kind);
        info_show_rect_shape_tools(OktPoint{rect.top, rect.left}, OktPoint{rect.bottom, rect.right}, true);
    }
    // The feedback goes before the document is changed and repainted. If the pointer never moved,
    // nothing is on screen and this draws nothing.
    draw_shape_drag_feedback(rect, 1, kind);
    // The release was taken here, so the drag leaves nothing to track.
    if (moved && (rect.right - rect.left > 1 || rect.bottom - rect.top > 1)) {
        // One side longer than 1 is enough to get here. At step 1, a pointer that returns to the
        // anchor gives a 1 by 1 rectangle and counts as a click. The old selection is dropped
        // first, so the new shape ends up selected alone.
        deselect(document);
        deselect_current_floater(document, 0);
        (void)create_dragged_shape(rect, kind);
        return false;
    }
    // A plain click makes no shape: it deselects the current floater and publishes the selected
    // bounds anew.
    deselect_current_floater(document, 0);
    publish_selected_floaters_bounds(false);
    set_tool_cursor();
    return false;
}
