// The rectangular and oval selection tools, and the view-rectangle selection
// made when the rectangular tool is chosen.
#include "layers/selection_commands.h"

#include "brush/brushtool_services.h"
#include "layers/floater_drops.h"
#include "layers/floater_tree.h"
#include "layers/layer_adjuster.h"
#include "layers/layer_adjuster_internal.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "layers/shape_floater.h"
#include "layers/shape_services.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "shapes/vector/shape_render.h"
#include "shell/app_cursors.h"
#include "shell/dialog_controls.h"
#include "shell/front_document.h"
#include "shell/guides.h"
#include "shell/mask_mode.h"
#include "shell/toolbox_services.h"

namespace {

// Cursor resources of the tools.
constexpr int16_t kCursorCross = 2;
constexpr int16_t kCursorAdd = 156;
constexpr int16_t kCursorSubtract = 157;

// Passed to new_shape_floater as its point count: an oval outline has four points, and the closing
// copy is added when they are allocated.
constexpr int16_t kOvalStyle = 4;
// Passed as the shape's flags, where -1 means that the flags copied from the default template are
// kept.
constexpr int16_t kOvalMarker = -1;

enum class Feedback : uint8_t { kRubberBand, kOval };

void show_feedback(Feedback feedback, const OktRect& rect, bool erase)
{
    switch (feedback) {
    case Feedback::kRubberBand:
        draw_rubber_band(rect, erase ? 1 : 0);
        return;
    case Feedback::kOval:
        draw_selection_outline(rect, erase ? 1 : 0);
        return;
    }
}

void set_cursor(int16_t id)
{
    // When the cursor is not available the current one stays.
    if (const OktCursor* cursor = app_cursor(id))
        OktSetCursor(cursor);
}

OktRect canvas_of(const DocumentRecord& document)
{
    // OktRect is ordered top, left, bottom, right, so the height comes before the width.
    return OktRect{0, 0, document.height, document.width};
}

// The dragged rectangle in picture coordinates, grown by the pixel step and
// kept inside the canvas.
OktRect dragged_rect(DocumentRecord* document, OktPoint anchor_window, OktPoint point_window, bool square)
{
    // The size in picture pixels of one drag step: 1 at 100% and above, 4 at a zoom of 25%.
    const int16_t step = view_scale_divisor(document);
    OktPoint anchor = picture_window_to_picture_point(*document, anchor_window);
    OktPoint point = picture_window_to_picture_point(*document, point_window);
    clamp_point_to_canvas(document, &anchor, step);
    clamp_point_to_canvas(document, &point, step);
    const OktRect canvas = canvas_of(*document);
    OktRect rect{};
    if (square)
        constrain_drag_rect(anchor, point, &rect, canvas, step, 1.0);
    else
        OktPt2Rect(anchor, point, &rect);
    // The corner points name pixels, while a rectangle's bottom and right lie just past them. At
    // step 4, columns 8 and 20 give left 8 and right 24, which takes in the whole block at the far
    // end. The intersection below cuts off any growth past the canvas.
    rect.bottom = int16_t(rect.bottom + step);
    rect.right = int16_t(rect.right + step);
    OktRect inside{};
    (void)OktSectRect(&rect, &canvas, &inside);
    return inside;
}

// Raises rect_selection only for the length of the call, so that the rectangle being dragged is
// shown as a rectangular one. The document's real flag must come back, since the drag has not made
// a selection yet.
void publish_as_rectangle(DocumentRecord* document)
{
    const uint8_t rect_selection = document->rect_selection;
    document->rect_selection = 1;
    publish_selection_rectangle(0);
    document->rect_selection = rect_selection;
}

// Shift turns the square on; held from the press it counts only once released.
struct SquareConstraint {
    // Set when Shift was already down at the press and meant "add"; cleared by the first move
    // without Shift.
    bool held_from_start;
    bool on = false;

    // Called for each move. Shift held from the press gives off; releasing it clears the hold, and
    // pressing it again gives on. The hold must be cleared before `on` is worked out.
    void follow(bool shift)
    {
        if (!shift)
            held_from_start = false;
        on = shift && !held_from_start;
    }
};

// Tracks the press until release with the feedback on screen; the last
// rectangle (picture coordinates), empty when the pointer never moved.
OktRect track_drag(DocumentRecord* document, OktPoint anchor, Feedback feedback, SquareConstraint square)
{
    // The loop writes the moving rectangle into the document's selection_rect and
    // selection_window_rect, so the caller must have saved the old rectangle and must put it back.
    OktRect last{};
    for (;;) {
        OktPoint point{};
        uint16_t modifiers = 0;
        int16_t kind = 0;
        wait_mouse_move_or_up_timed(document->window, 0, 0.0, &point, &modifiers, &kind);
        // Any event other than a move ends the drag, and the rectangle of the last move stands.
        if (kind != kTrackMouseMoved)
            break;
        square.follow((modifiers & kOktShiftKey) != 0);
        // Snapping works on the window point, so it comes before the conversion to picture
        // coordinates.
        if (document->guides != nullptr && document->guides->shown)
            point = snap_point_to_guides(point);
        document->selection_rect = dragged_rect(document, anchor, point, square.on);
        document->selection_window_rect = picture_rect_to_window_clip(*document, &document->selection_rect);
        // Small drags draw no outline, by the same test that later decides between a drag and a
        // click.
        if (drag_rect_is_large(document->selection_window_rect))
            show_feedback(feedback, document->selection_rect, false);
        publish_as_rectangle(document);
        last = document->selection_rect;
    }
    show_feedback(feedback, last, true);
    return last;
}

bool is_large(const DocumentRecord& document, const OktRect& rect)
{
    // Measured in window coordinates, so the threshold is a distance on screen and does not change
    // with the zoom.
    return drag_rect_is_large(picture_rect_to_window_clip(document, &rect));
}

// A click, not a drag: an existing selection is dropped as a step.
void click_deselects(DocumentRecord* document, bool had)
{
    if (!had)
        return;
    (void)undo_begin_selection(document, kLabelDeselect);
    // The undo step is opened before the selection goes, and the callers have already restored
    // selection_rect, so neither the drag nor the deselection has altered the state the step
    // starts from.
    deselect(document);
}

// An image floater gives way to the canvas: its last child, or itself,
// goes into what holds it first.
void drop_current_image_floater(DocumentRecord* document)
{
    FloaterRecord* floater = document->current_floater;
    if (floater == nullptr || floater->type != kFloaterImage)
        return;
    // In a circular list the head's previous link is the last child. One floater is dropped for
    // each press, not the whole list.
    FloaterRecord* dropped =
        list_is_empty(&floater->floaters) ? floater : static_cast<FloaterRecord*>(floater->floaters.previous);
    (void)drop_floater_into_parent_layer(document, dropped, 0);
}

// Returns null when the document, its window or the event is missing; the tools then return
// without touching anything.
DocumentRecord* tool_document(const OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return nullptr;
    return document;
}

void make_oval_selection(DocumentRecord* document, const OktRect& rect, const OktRect& previous, int16_t mode)
{
    // Made before the other steps, so a failed allocation opens no undo step and drops no
    // selection.
    ShapeRecord* shape = new_shape_floater(document, rect, kShapeKindOval, kOvalStyle, kOvalMarker);
    if (shape == nullptr)
        return;
    // The step keeps the rectangle from before the drag.
    document->selection_rect = previous;
    (void)undo_begin_selection(document, kLabelOvalSelection);
    // The new rectangle goes in only now that the step has been opened with the old one.
    document->selection_rect = rect;
    (void)set_marquee_visible(0);
    deselect(document);
    if (!shape_to_selection_path(shape, mode, false, true))
        free_shape_floater(shape); // not converted: the shape was never the document's
    // Must follow deselect, which turns the mask mode off.
    set_mask_mode_and_redraw(kMaskModeOutside);
    (void)set_marquee_visible(1);
}

} // namespace

void rect_selection_tool_mouse_down(OktEventRecord* event, int16_t mode)
{
    DocumentRecord* document = tool_document(event);
    if (document == nullptr)
        return;
    AdjusterPortScope port(document->window);
    // Saved before track_drag overwrites it.
    const OktRect previous = document->selection_rect;
    const bool had = doc_has_selection(document, nullptr);
    // Shift counts only without Command and Option. It affects the cursor and the square
    // constraint here; how the new rectangle combines with the old selection depends on `mode`.
    const bool shift_only = (event->modifiers & (kOktShiftKey | kOktCmdKey | kOktOptionKey)) == kOktShiftKey;
    const bool adding = shift_only && had;
    set_cursor(adding ? kCursorAdd : mode == kSelectionModeSubtract && had ? kCursorSubtract : kCursorCross);
    drop_current_image_floater(document);
    const OktRect last = track_drag(document, event->where, Feedback::kRubberBand, SquareConstraint{adding});
    if (is_large(*document, last)) {
        marquee_last_tick = 0;
        // Put back first, so that make_rect_selection starts from the rectangle before the drag
        // and not from the last feedback.
        document->selection_rect = previous;
        if (!make_rect_selection(last, mode))
            document->selection_window_rect = picture_rect_to_window_clip(*document, &previous);
    } else {
        document->selection_rect = previous;
        click_deselects(document, had);
    }
    // Replaces the moving rectangle left on the info display, whether the press ended as a
    // selection or a click.
    publish_selection_rectangle(0);
}

void oval_selection_tool_mouse_down(OktEventRecord* event, int16_t mode)
{
    DocumentRecord* document = tool_document(event);
    if (document == nullptr)
        return;
    // With the replacing mode a press inside the selection moves it instead of starting a new
    // oval.
    if (mode == kSelectionModeReplace && point_in_selection(document, event->where, nullptr)) {
        (void)drag_floater_or_selection(event, 0, 0, 0);
        return;
    }
    AdjusterPortScope port(document->window);
    const OktRect previous = document->selection_rect;
    const bool had = doc_has_selection(document, nullptr);
    const bool adding = mode == kSelectionModeAdd && had;
    set_cursor(adding ? kCursorAdd : mode == kSelectionModeSubtract && had ? kCursorSubtract : kCursorCross);
    drop_current_image_floater(document);
    const OktRect last = track_drag(document, event->where, Feedback::kOval, SquareConstraint{adding});
    if (is_large(*document, last)) {
        marquee_last_tick = 0;
        // Takes both rectangles because it restores the old one itself before opening the undo
        // step.
        make_oval_selection(document, last, previous, mode);
    } else {
        document->selection_rect = previous;
        click_deselects(document, had);
    }
    publish_selection_rectangle(0);
}

void select_view_rect()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->output_preview)
        return;
    OktRect rect = picture_window_rect_to_picture_rect(*document, document->visible_rect);
    // A view scrolled past the top or left edge keeps its size from 0 on.
    if (rect.top < 0) {
        // The far edge moves before the near one is zeroed: top -20 and bottom 80 become 0 and
        // 100. Zeroing first would lose the offset.
        rect.bottom = int16_t(rect.bottom - rect.top);
        rect.top = 0;
    }
    if (rect.left < 0) {
        rect.right = int16_t(rect.right - rect.left);
        rect.left = 0;
    }
    OktRect inside{};
    const OktRect canvas = canvas_of(*document);
    // A view that shows no part of the canvas leaves the existing selection as it is.
    if (!OktSectRect(&rect, &canvas, &inside))
        return;
    (void)make_rect_selection(inside, kSelectionModeReplace);
    // Uses the selection_rect that make_rect_selection has left in the document, so the order
    // matters.
    document->selection_window_rect = picture_rect_to_window_clip(*document, &document->selection_rect);
    publish_selection_rectangle(0);
    marquee_last_tick = 0;
}
