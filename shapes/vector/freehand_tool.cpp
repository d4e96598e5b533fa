// shapes/vector/freehand_tool.cpp: the press of Quick Curve and the Lasso:
// the pointer sampled and smoothed into the feedback line, and the fitted
// shape made part of the document (freehand_curve.h).
#include <algorithm>
#include <cstring>

#include "brush/tablet_adapter.h"
#include "layers/floater_drops.h"
#include "layers/floater_tree.h"
#include "layers/selection_commands.h"
#include "layers/selection_state.h"
#include "layers/shape_floater.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shapes/vector/freehand_curve.h"
#include "shapes/vector/point_edit_services.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_colors.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_render.h"
#include "shell/cursor_feedback.h"
#include "shell/dialog_controls.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/info_box.h"
#include "shell/mask_mode.h"
#include "shell/menu_state.h"
#include "shell/toolbox.h"

namespace {

// Bits of shape_prefs.new_shape_switches. The first pair is applied to a stroke that stands as its
// own shape, the second to an outline that ends up closed, where it replaces the first.
constexpr uint32_t kFillNewShapes = 0x1, kStrokeNewShapes = 0x2;
constexpr uint32_t kFillClosedShapes = 0x4, kStrokeClosedShapes = 0x8;

// Set at each press from the caller's mode and read when the finished outline is turned into a
// selection.
int16_t lasso_mode = 0;
// Starts at a position the pointer does not take, so the first one shown counts as a move.
OktPoint last_pen_position{INT16_MIN, INT16_MIN};

// The smoothed line of the stroke in picture coordinates, drawn in the
// window by exclusive-or as it grows; at most 1250 points.
struct FeedbackLine {
    // Point i and pressure i belong together. fit_freehand_curve() thins both arrays in place, so
    // after the fit they no longer describe the line that was drawn.
    FixedPoint points[kFreehandMaxPoints];
    int32_t pressures[kFreehandMaxPoints];
    int32_t count = 0;
};
FeedbackLine feedback;

// Draws the piece that ends at point `to`, which must be at least 1.
void draw_feedback_piece(const DocumentRecord& document, int32_t to)
{
    const OktPoint a = picture_fixed_to_window_point(document, feedback.points[to - 1]);
    const OktPoint b = picture_fixed_to_window_point(document, feedback.points[to]);
    OktMoveTo(a.h, a.v);
    OktLineTo(b.h, b.v);
}

// Under exclusive-or, drawing the same piece a second time restores the pixels beneath it; drawing
// and erasing therefore both set the pen up here.
void begin_feedback_pen()
{
    OktPenNormal();
    OktPenMode(kOktPatXor);
    OktPenPat(&kOktBlackPat);
}

void add_feedback_point(const DocumentRecord& document, FixedPoint window_point, int32_t pressure)
{
    const FixedPoint p = picture_window_to_picture_fixed(document, window_point);
    // The position is shown before the limit is tested, so the Info palette goes on following the
    // pen when the line is full and further points are dropped.
    show_pen_position(p);
    if (feedback.count >= kFreehandMaxPoints)
        return;
    feedback.points[feedback.count] = p;
    feedback.pressures[feedback.count] = pressure;
    // The first point has no predecessor and draws nothing; from the second on, only the newest
    // piece is drawn, so that no older piece is inverted twice.
    if (++feedback.count > 1) {
        begin_feedback_pen();
        draw_feedback_piece(document, feedback.count - 1);
        OktPenNormal();
    }
}

void erase_feedback(const DocumentRecord& document)
{
    begin_feedback_pen();
    // Goes through the same pieces, one by one, as they were drawn. Pixels shared by neighbouring
    // pieces are then inverted as often as before and come back unchanged.
    for (int32_t i = 1; i < feedback.count; ++i)
        draw_feedback_piece(document, i);
    OktPenNormal();
}

// The last four accepted samples, newest at `count - 1` (mod 4).
struct SampleRing {
    PenSample samples[4];
    int32_t count = 0;
    // With count = 5, back(0) is slot 0 and back(1) slot 3. The age must be below both 4 and
    // count, or the slot holds no such sample.
    const PenSample& back(int32_t age) const { return samples[(count - 1 - age) & 3]; }
    void push(const PenSample& sample) { samples[count++ & 3] = sample; }
};

// The pen's sample of this tracking step: the tablet's when it reports,
// else the pointer at full pressure.
PenSample read_pen_sample(OktPoint local)
{
    PenSample sample;
    int32_t x = 0, y = 0;
    if (tablet_data_present() && tablet_get_pen_state(&x, &y, &sample.pressure, &sample.time, &sample.tilt,
                                                      &sample.bearing, &sample.wheel)) {
        // The tablet position is in screen coordinates, so the window's origin on the screen is
        // subtracted. This relies on the document's window being the current port, which the
        // mouse-down routine sets before tracking.
        OktPoint origin{0, 0};
        OktLocalToGlobal(&origin);
        sample.x = x - int32_t(origin.h) * kFixedOne;
        sample.y = y - int32_t(origin.v) * kFixedOne;
        return sample;
    }
    sample.x = int32_t(local.h) * kFixedOne;
    sample.y = int32_t(local.v) * kFixedOne;
    sample.time = int32_t(OktTickCount());
    sample.pressure = kFixedOne;
    return sample;
}

OktPoint whole_pixels(const PenSample& sample)
{
    // Adding half a pixel before the shift rounds to the nearest: 2.5 (0x28000) gives 3, while
    // 0x27FFF gives 2. The vertical coordinate comes first in an OktPoint.
    return {int16_t((sample.y + 0x8000) >> 16), int16_t((sample.x + 0x8000) >> 16)};
}

// The button held: samples accepted, smoothed and added to the feedback line.
void track_stroke(DocumentRecord& document, OktPoint press)
{
    // Points are emitted one sample late, because smoothing needs the successor. Four accepted
    // samples a, b, c, d give a as it is, b smoothed from a, b, c, then c smoothed from b, c, d,
    // and after the loop d as it is: the line keeps both true ends.
    SampleRing ring;
    PenSample first = read_pen_sample(press);
    ring.push(first);
    OktPoint last_pixel = whole_pixels(first);
    int32_t last_time = first.time;
    // The release's own position counts as the last sample: the pointer
    // may reach its end with the release itself.
    for (bool down = true; down;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document.window, &at, &kind);
        down = kind == kTrackMouseMoved;
        const PenSample sample = read_pen_sample(at);
        const OktPoint pixel = whole_pixels(sample);
        // Distance and time count from the last accepted sample, not the last one seen, so slow
        // movement adds up until it is accepted. A step of (1, 1) has square 2: refused within 3
        // ticks, accepted later. A refused release still ends the loop, since `down` is already
        // false.
        if (sample_refused(pixel.h - last_pixel.h, pixel.v - last_pixel.v, sample.time - last_time))
            continue;
        ring.push(sample);
        last_pixel = pixel;
        last_time = sample.time;
        if (ring.count == 2) {
            add_feedback_point(document, {ring.samples[0].x, ring.samples[0].y}, ring.samples[0].pressure);
        } else {
            const PenSample smoothed = smooth_pen_sample(ring.back(2), ring.back(1), ring.back(0));
            add_feedback_point(document, {smoothed.x, smoothed.y}, smoothed.pressure);
        }
    }
    // A press with a single accepted sample adds no point at all, which is how the caller tells a
    // click from a stroke.
    if (ring.count >= 2)
        add_feedback_point(document, {ring.back(0).x, ring.back(0).y}, ring.back(0).pressure);
}

// The clean-up before a shape is added: the canvas made current (unless
// the Lasso keeps the current layer), the selection dropped, the shape
// points deselected; nothing of it recorded.
void clear_for_new_shape(DocumentRecord* document, int16_t tool)
{
    // The earlier recording state is kept and put back, so a caller that had already suppressed
    // recording finds it still suppressed.
    const uint8_t recording = suppress_recording();
    if (document->current_floater != nullptr && tool != kLassoTool)
        deselect_current_floater(document, 0);
    if (doc_has_selection(document, nullptr))
        deselect(document);
    set_recording_suppressed(recording);
    // The collection is shared with other code; it is emptied first so that the count afterwards
    // speaks only for this document's selected points.
    point_collection.count = 0;
    collect_selected_points(document);
    if (point_collection.count > 0)
        deselect_shape_points_and_redraw();
}

void fill_and_stroke_by_switches(ShapeRecord* shape, bool fill, bool stroke)
{
    // Each flag is written either way, so a switch that is off also removes a fill or stroke set
    // earlier; the colour is replaced only when its switch is on.
    shape->flags = fill ? shape->flags | kFloaterFillOn : shape->flags & ~kFloaterFillOn;
    if (fill)
        shape->fill_color = default_shape_fill_color();
    shape->flags = stroke ? shape->flags | kFloaterStrokeOn : shape->flags & ~kFloaterStrokeOn;
    if (stroke)
        shape->stroke_color = default_shape_stroke_color();
}

void apply_closed_switches(ShapeRecord* shape)
{
    const uint32_t switches = uint32_t(shape_prefs.new_shape_switches);
    fill_and_stroke_by_switches(shape, (switches & kFillClosedShapes) != 0,
                                (switches & kStrokeClosedShapes) != 0);
    compute_shape_bounds(shape);
}

// The last point gets a straight segment back to point 0 and the outline closes.
void close_outline(ShapeRecord* shape)
{
    // The point pointer is taken after the lock and used only until the unlock, as the points live
    // in a handle whose block may move.
    const bool locked = lock_shape(shape);
    ShapePoint* points = shape_points(shape);
    const int32_t n = shape->point_count;
    ShapePoint& last = points[n - 1];
    // With each handle lying on its own anchor the cubic segment is a straight line. Only the kind
    // bits of the flags are replaced, so a selected last point stays selected.
    last.first_control = last.anchor;
    last.second_control = points[0].anchor;
    last.flags = (last.flags & ~kShapePointKindMask) | kShapePointCubic;
    shape->flags &= ~kShapeOpenPath;
    // The extra entry after the last point repeats point 0 and has to follow it after any change
    // to the points.
    points[n] = points[0];
    unlock_shape(shape, locked);
}

bool is_open_shape(const FloaterRecord* layer)
{
    if (layer == nullptr || layer->type != kFloaterShape)
        return false;
    const auto* shape = static_cast<const ShapeRecord*>(layer);
    // Requiring two points or more also protects close_outline(), which reads the last point and
    // joins it to the first.
    return (shape->flags & kShapeOpenPath) != 0 && shape->points != nullptr && shape->point_count > 1;
}

bool ends_meet(const DocumentRecord& document, const ShapePoint& a, const ShapePoint& b)
{
    // The inverse zoom turns window pixels into picture distance, so the tolerance looks the same
    // at any zoom: at half size 4 window pixels are 8 picture pixels.
    return point_within(a.anchor, b.anchor, kFreehandClosingPixels * picture_inverse_zoom(document));
}

// The new outline's points put in place of the old one's last point onward.
bool extend_outline(ShapeRecord* old_shape, ShapeRecord* fitted)
{
    const int32_t old_n = old_shape->point_count, new_n = fitted->point_count;
    // The joint is counted once: 5 old points and 4 fitted ones make 8. The fitted points go to
    // indices 4 to 7, and the first of them replaces the old last point because it carries the
    // handles of the segment that follows.
    const int32_t total = old_n + new_n - 1;
    // The count is stored in 16 bits and one more entry follows the points, hence the limit of
    // 32766.
    if (total > INT16_MAX - 1)
        return false;
    // Resizing may move the block, so the points are looked up only afterwards. On failure the old
    // count is untouched and the caller keeps the fitted shape as a separate one.
    OktSetHandleSize(old_shape->points, int32_t(shape_points_bytes(total)));
    if (OktMemError() != 0)
        return false;
    ShapePoint* points = shape_points(old_shape);
    std::memcpy(points + old_n - 1, shape_points(fitted), size_t(new_n) * sizeof(ShapePoint));
    old_shape->point_count = int16_t(total);
    points[total] = points[0];
    return true;
}

void remove_fitted_shape(DocumentRecord* document, ShapeRecord* fitted)
{
    // The area is invalidated first because the bounds belong to the shape that is about to be
    // freed.
    picture_invalidate_rect(document, fitted->bounds);
    list_unlink(fitted);
    free_shape_floater(fitted);
}

// The first and last anchors within 4 window pixels: the last point goes and the outline closes.
void close_if_ends_meet(const DocumentRecord& document, ShapeRecord* shape)
{
    ShapePoint* points = shape_points(shape);
    const int32_t n = shape->point_count;
    // A line of two points is left open, as dropping one would leave a single point.
    if (n < 3 || !ends_meet(document, points[0], points[n - 1]))
        return;
    // The last point's slot becomes the copy of point 0: with n = 6, index 5 takes the copy and
    // the count falls to 5. The segment from index 4 keeps its handles and now ends at point 0.
    points[n - 1] = points[0];
    shape->point_count = int16_t(n - 1);
    shape->flags &= ~kShapeOpenPath;
    OktSetHandleSize(shape->points, int32_t(shape_points_bytes(n - 1)));
}

void select_last_anchor(ShapeRecord* shape)
{
    ShapePoint* points = shape_points(shape);
    if (points == nullptr || shape->point_count < 1)
        return;
    points[shape->point_count - 1].flags |= kShapePointSelected;
    // Renews the copy too, which matters when the only point is both first and last.
    points[shape->point_count] = points[0];
}

// Lasso: the outline, closed, becomes a selection path of the freehand mode.
void make_lasso_selection(DocumentRecord* document, ShapeRecord* shape, uint8_t had_selection)
{
    if (shape->flags & kShapeOpenPath)
        close_outline(shape);
    compute_shape_bounds(shape);
    // The outline was never the document's: it leaves the layers before the
    // step opens, so undoing the selection brings no shape back.
    list_unlink(shape);
    // The flag returns to its value at the press before the undo step opens, so that the step
    // starts from the state the stroke found.
    document->has_selection = had_selection;
    (void)undo_begin_selection(document, kLabelLassoSelection);
    (void)set_marquee_visible(0);
    document->rect_selection = 0;
    // The shape is already out of the layer list, so if no selection path comes of it nothing else
    // would free it.
    if (!shape_to_selection_path(shape, lasso_mode, false, true))
        free_shape_floater(shape);
    set_mask_mode_and_redraw(kMaskModeOutside);
    (void)set_marquee_visible(1);
}

// A press without a stroke: nothing drawn, the selection and the points dropped.
void freehand_click(DocumentRecord* document, int16_t tool)
{
    // Unlike clear_for_new_shape(), this leaves recording as it is, and opens an undo step only
    // when there is a selection to drop.
    if (document->current_floater != nullptr && tool != kLassoTool)
        deselect_current_floater(document, 0);
    if (doc_has_selection(document, nullptr)) {
        (void)undo_begin_selection(document, kLabelDropSelection);
        deselect(document);
    }
    point_collection.count = 0;
    collect_selected_points(document);
    if (point_collection.count > 0)
        deselect_shape_points_and_redraw();
}

void drop_current_image_layer(DocumentRecord* document)
{
    FloaterRecord* layer = document->current_floater;
    if (layer != nullptr && layer->type == kFloaterImage)
        (void)drop_floater_into_parent_layer(document, layer, 0);
}

} // namespace

void show_pen_position(FixedPoint point)
{
    // Compared as whole pixels, so movement within one picture pixel causes no redraw.
    const OktPoint pixel{int16_t(view_round(point.y)), int16_t(view_round(point.x))};
    if (pixel.h == last_pen_position.h && pixel.v == last_pen_position.v)
        return;
    last_pen_position = pixel;
    set_info_point(pixel);
    redraw_state_objects(kInfoXYState, true);
}

void set_freehand_mode(int16_t mode)
{
    // A value out of range leaves the previous mode in force.
    if (mode >= 0 && mode <= 2)
        lasso_mode = mode;
}

int16_t freehand_mode()
{
    return lasso_mode;
}

bool sole_selected_anchor(DocumentRecord* document, PointRef* out)
{
    if (document == nullptr)
        return false;
    // As a side effect the shared collection is left holding this document's selected points,
    // replacing whatever it held.
    point_collection.count = 0;
    collect_selected_points(document);
    if (point_collection.count != 1)
        return false;
    *out = point_collection.slots[0];
    // `out` may have been written even when this gives false; callers may index the points only
    // after true.
    return shape_points(out->shape) != nullptr && out->shape->point_count > 0;
}

FreehandContinuation find_freehand_continuation(DocumentRecord* document)
{
    FreehandContinuation from;
    PointRef ref;
    if (!sole_selected_anchor(document, &ref) || !is_open_shape(ref.shape))
        return from;
    const int32_t n = ref.shape->point_count;
    // An inner anchor gives the empty continuation, so the stroke becomes a new shape.
    if (ref.index != 0 && ref.index != n - 1)
        return from;
    from.shape = ref.shape;
    from.at_first_point = ref.index == 0;
    // The anchor is copied at the press, and the start of the fitted curve is compared with this
    // copy later.
    from.end = shape_points(ref.shape)[ref.index].anchor;
    return from;
}

ShapeRecord* finish_freehand_shape(ShapeRecord* fitted, const FreehandContinuation& from, int16_t tool)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || fitted == nullptr || shape_points(fitted) == nullptr)
        return fitted;
    const bool lasso = tool == kLassoTool;
    // Only the start of the stroke counts: one that merely ends at the old shape's end does not
    // extend it, and neither does one that closed on itself.
    bool continues = !lasso && from.shape != nullptr && (fitted->flags & kShapeOpenPath) &&
                     point_near(shape_points(fitted)[0].anchor, from.end);
    // Drawing from the first point needs that outline reversed; without the
    // reversal the stroke stands as a new shape.
    if (continues && from.at_first_point && reverse_open_shape_points(from.shape) == 0)
        continues = false;
    ShapeRecord* result = fitted;
    if (continues) {
        (void)undo_begin_objects(kLabelContinueCurve);
        (void)undo_note_shape_points(from.shape);
        (void)undo_keep_paths(document);
        // The old shape's points are noted for undo before this call and the extension change
        // them.
        clear_for_new_shape(document, tool);
        // When the outline cannot grow, `result` stays the fitted shape, which is already among
        // the layers and is kept there.
        if (extend_outline(from.shape, fitted)) {
            result = from.shape;
            remove_fitted_shape(document, fitted);
        }
    } else if (!lasso) {
        (void)undo_begin_objects(kLabelQuickCurve);
        (void)undo_note_object_added(fitted, nullptr);
        (void)undo_keep_paths(document);
        clear_for_new_shape(document, tool);
    }
    // Must follow clear_for_new_shape(), which would deselect this anchor again. If the outline
    // stays open, the selected end is what lets the next stroke continue it.
    select_last_anchor(result);
    if (result != fitted) {
        // Only an extended outline is tested here; a fitted one had its ends compared in
        // fit_freehand_curve(). An extended shape that stays open keeps its own fill and stroke.
        close_if_ends_meet(*document, result);
    } else {
        const uint32_t switches = uint32_t(shape_prefs.new_shape_switches);
        fill_and_stroke_by_switches(result, (switches & kFillNewShapes) != 0,
                                    (switches & kStrokeNewShapes) != 0);
    }
    compute_shape_bounds(result);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    // Runs after the new-shape switches so that the closed pair prevails. The Lasso is left out,
    // as its outline becomes a selection.
    if (!(result->flags & kShapeOpenPath) && !lasso)
        apply_closed_switches(result);
    invalidate_shape(result);
    // No step was opened here for the Lasso; make_lasso_selection() opens its own.
    if (!lasso)
        undo_close_step();
    return result;
}

void freehand_tool_mouse_down(OktEventRecord* event, int16_t mode)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return;
    // Any current tool other than the Lasso is treated as Quick Curve.
    const int16_t tool = current_tool == kLassoTool ? kLassoTool : kQuickCurveTool;
    set_freehand_mode(mode);
    drop_current_image_layer(document);
    tablet_read_packet(event);
    // Looked up before the stroke, while the selected anchor is still selected; finishing the
    // shape deselects it. The Lasso gets an empty continuation and so never extends a shape.
    const FreehandContinuation from =
        tool == kQuickCurveTool ? find_freehand_continuation(document) : FreehandContinuation{};
    const uint8_t had_selection = document->has_selection;

    OktPort* saved = nullptr;
    // The pen calls and the tablet's conversion from screen coordinates work on the current port,
    // so the window is made current for the stroke and the caller's port put back afterwards.
    OktGetPort(&saved);
    OktSetPort(document->window);
    OktRect image{};
    document_view_origin(document, &image);
    OktClipRect(&image);
    feedback.count = 0;
    track_stroke(*document, event->where);
    // Has to come before the fit, which thins these points in place, and under the same clip as
    // the drawing; otherwise parts of the line would remain on the screen.
    erase_feedback(*document);
    OktClipRect(&document->window->portRect);
    OktSetPort(saved);

    if (feedback.count < 2) {
        freehand_click(document, tool);
    } else if (ShapeRecord* fitted =
                   fit_freehand_curve(feedback.points, feedback.pressures, feedback.count)) {
        // Recorded before finishing, because a stroke that extends an older shape has its fitted
        // shape freed there. For the same reason only `result` is used afterwards.
        if (tool == kQuickCurveTool)
            record_quick_curve_data(fitted);
        ShapeRecord* result = finish_freehand_shape(fitted, from, tool);
        if (tool == kLassoTool)
            make_lasso_selection(document, result, had_selection);
    }
    feedback.count = 0;
    tablet_reset();
    set_tool_cursor();
    if (tool == kQuickCurveTool)
        (void)sync_layer_selection_from_points();
    update_menus();
}

bool close_shape_path(FloaterRecord* layer)
{
    // Passing this test also settles that the layer is a shape, which the cast below relies on.
    if (!is_open_shape(layer))
        return false;
    auto* shape = static_cast<ShapeRecord*>(layer);
    (void)undo_begin_objects(kLabelCloseShape);
    (void)undo_note_shape_points(shape);
    // The points were noted for undo just before, while the outline was still open.
    close_outline(shape);
    apply_closed_switches(shape);
    undo_close_step();
    record_quick_curve_close();
    invalidate_shape(shape);
    return true;
}

void close_selection()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // Each open shape gets its own undo step and its own recorded command: three open shapes
    // selected make three of each. Layers that are not open shapes are passed over.
    for_each_selected_floater([](FloaterRecord* layer, void*) { (void)close_shape_path(layer); }, nullptr);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
}
