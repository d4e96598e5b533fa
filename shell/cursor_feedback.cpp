// shell/cursor_feedback.cpp: a document window's mouse-moved and
// cursor-region callbacks: the cursor a click would deserve, the info
// point, the clone markers and the tool cursor.
#include "shell/cursor_feedback.h"

#include "brush/stroke_driver.h"
#include "layers/crop_tool.h"
#include "layers/floater_attribute_commands.h"
#include "layers/selection_state.h"
#include "layers/transform_handles.h"
#include "palettes/palette_windows.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_regions.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/view_mapping.h"
#include "script/state_binding.h"
#include "shapes/vector/pen_tool.h"
#include "shell/app_cursors.h"
#include "shell/cursor_feedback_internal.h"
#include "shell/cursor_services.h"
#include "shell/document_input.h"
#include "shell/document_input_internal.h"
#include "shell/document_input_schemes.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/info_box.h"
#include "shell/input_services.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/toolbox.h"
#include "shell/window_object.h"
#include "shell/window_object_internal.h"

namespace {

constexpr uint8_t kSpaceKeyCode = 49;
constexpr int kStateInfoPoint = 361;
constexpr int16_t kCropHandleTolerance = 4;
// The brush cursor kinds' cursors, by the general preferences' kind 0 to 8.
constexpr int16_t kToolCursorIds[9] = {136, 137, 138, 141, 142, 143, 144, 147, 148};

// What must outlive a single mouse-moved call. There is one record for all windows, so moving from
// one document to another continues from the same flags.
struct FeedbackState {
    CropCursorPhase crop;
    InfoPointTracker info;
    bool source_markers = false;
    bool destination_markers = false;
};

FeedbackState& feedback()
{
    static FeedbackState state;
    return state;
}

void show_cursor(int16_t id)
{
    // The bucket's cursor comes from its own colour resource. A cursor that cannot be found leaves
    // the current one on screen.
    const OktCursor* cursor = id == kCursorBucket ? color_cursor_200() : app_cursor(id);
    if (cursor != nullptr)
        OktSetCursor(cursor);
}

// The questions of the cursor rules, asked of the front document.
class MoveQueries final : public CursorQueries {
  public:
    // Keeps bare pointers to the document and the event, so an object of this class must not
    // outlive the move it was made for. Each hit test runs only when a cursor rule asks for it.
    MoveQueries(DocumentRecord* document, OktEventRecord* event) : document_(document), event_(event) {}
    bool in_selection() override { return point_in_selection(document_, event_->where, nullptr); }
    int16_t transform_handle() override
    {
        // The handle number counts only when the hit test succeeds; -1 tells the rules there is
        // none.
        int16_t handle = -1;
        return transform_handle_at(event_->where, &handle) ? handle : int16_t(-1);
    }
    int16_t path_handle() override { return hit_test_path_handle(event_); }
    bool on_path() override { return hit_test_paths(event_); }
    // The hit test returns an index, so 0 is a hit and only negative values are misses.
    bool clone_source_hit() override { return hit_clone_source_point(event_) >= 0; }
    bool clone_destination_hit() override { return hit_clone_destination_point(event_) >= 0; }
    bool target_unpaintable() override { return brush_target_unpaintable(); }
    int16_t crop_part() override
    {
        return rect_handle_hit(document_, event_->where, crop_rectangle(document_), kCropHandleTolerance);
    }
    int16_t perspective_grid_part() override { return perspective_grid_hit(event_); }

  private:
    DocumentRecord* document_;
    OktEventRecord* event_;
};

// A clone marker flag takes its new value; the windows redraw on a change.
void set_marker_flag(bool& flag, bool shown)
{
    // Mouse moves arrive in quick succession; without this test each of them would redraw the
    // document windows.
    if (flag == shown)
        return;
    flag = shown;
    invalidate_document_windows();
}

void show_clone_markers(bool source, bool destination)
{
    FeedbackState& state = feedback();
    set_marker_flag(state.source_markers, source);
    set_marker_flag(state.destination_markers, destination);
}

// The info palette's point follows every change of the 16.16 image point.
void publish_info_point(const DocumentRecord& document, OktPoint where)
{
    // Compared in fixed point and not in whole pixels, so in a magnified view a move within one
    // image pixel still counts as a change.
    const FixedPoint p = picture_window_point_to_fixed(document, where);
    if (!feedback().info.changed(&document, p))
        return;
    // OktPoint takes the vertical coordinate first, hence y before x.
    set_info_point(OktPoint{int16_t(view_round(p.y)), int16_t(view_round(p.x))});
    redraw_state_objects(kStateInfoPoint, true);
}

// Carries out what the cursor rules decided. The side effects come first and the cursor last,
// because the cursor actions read the tool, modifiers and overlay that the steps above may have
// changed.
void apply_choice(const CursorChoice& choice, OktEventRecord* event)
{
    if (choice.make_tool != 0)
        set_tool(choice.make_tool);
    // Edits the caller's event, so the layer adjuster and the pen tool, which are handed the same
    // event below, no longer see the modifier keys.
    if (choice.clear_modifiers)
        event->modifiers = uint16_t(event->modifiers & ~kInputModifierMask);
    if (choice.hide_path_mask)
        set_path_mask_visible(0);
    // The overlay stands for the cursor only where the brush rule draws it.
    if (choice.erase_overlay || choice.action != CursorAction::kBrushOverlay)
        erase_brush_cursor_overlay();
    switch (choice.action) {
    // Only the cursor is kept; the side effects above have already been applied.
    case CursorAction::kKeep:
        break;
    case CursorAction::kId:
        show_cursor(choice.id);
        break;
    case CursorAction::kArrow:
        set_arrow_cursor();
        break;
    case CursorAction::kToolCursor:
        set_tool_cursor();
        break;
    case CursorAction::kBrushOverlay:
        // The outline replaces the tool cursor only if the preference asks for it and the drawing
        // succeeds; in both other cases the ordinary tool cursor is shown, so the user is not left
        // without one.
        if (general_prefs().brush_outline != 0 && draw_brush_cursor_overlay(event->where, false))
            show_cursor(kCursorBrushOverlay);
        else
            set_tool_cursor();
        break;
    case CursorAction::kLayerAdjuster:
        layer_adjuster_mouse_moved(event);
        break;
    case CursorAction::kCropInside:
        // The cursor depends on the time as well as the place, so its phase is kept in feedback()
        // from one move to the next.
        show_cursor(feedback().crop.step(OktTickCount()));
        break;
    case CursorAction::kPenTool:
        (void)pen_tool_cursor(event);
        break;
    }
}

void front_image_moved(DocumentRecord* document, OktEventRecord* event)
{
    // Taken before apply_choice, which may switch the tool or clear the modifiers; the rules must
    // judge the state the mouse moved in.
    const ToolClickState state = tool_click_state(*document, event->modifiers & kInputModifierMask);
    MoveQueries queries(document, event);
    const CursorChoice choice =
        image_area_cursor(state, key_is_down(kSpaceKeyCode), net_painting_allowed(), queries);
    if (choice.publish_info)
        publish_info_point(*document, event->where);
    show_clone_markers(choice.source_markers, choice.destination_markers);
    apply_choice(choice, event);
    // A tip raised over the window's own buttons would otherwise stay up once the mouse is back on
    // the image.
    if (choice.publish_info)
        hide_tool_tip();
}

void background_window_moved(WindowObject* object, DocumentRecord* document, OktEventRecord* event)
{
    // The bars are cut off the right and bottom: with 15-pixel bars, a port 400 wide leaves points
    // 0 to 384 as content.
    OktRect content = object->window->portRect;
    content.bottom = int16_t(content.bottom - kScrollBarSize);
    content.right = int16_t(content.right - kScrollBarSize);
    // The null test also covers a front window without a document, which document_mouse_moved
    // sends here.
    if (document == nullptr || !net_painting_allowed() || !OktPtInRect(event->where, &content)) {
        set_arrow_cursor();
        return;
    }
    // Judged by tool and modifiers alone: the hit tests of MoveQueries are meant for the front
    // document.
    apply_choice(
        background_window_cursor(current_tool, event->modifiers & kInputModifierMask, alt_picks_color != 0),
        event);
}

} // namespace

// Tries the possible owners of the move in turn: the brush creator's handler, the background rule,
// the image area and last the window's own controls. The first that applies ends the call, and
// each path settles both the cursor and the outline overlay.
void document_mouse_moved(WindowObject* object, OktEventRecord* event)
{
    DocumentRecord* document = static_cast<DocumentWindowObject*>(object)->document;
    // The handler may decline the move, which then goes on through the usual rules. When it takes
    // the move, the overlay has to go, since nothing below will erase it.
    if (document != nullptr && document->brush_creator_canvas != 0 &&
        document->brush_creator_handler != nullptr &&
        brush_creator_handler_mouse_moved(document->brush_creator_handler, event)) {
        erase_brush_cursor_overlay();
        return;
    }
    if (object->window != front_document_window() || document == nullptr) {
        show_clone_markers(false, false);
        background_window_moved(object, document, event);
        return;
    }
    const OktRect area = document_image_area(object->window, *document);
    if (OktPtInRect(event->where, &area)) {
        front_image_moved(document, event);
        return;
    }
    // Over the window's own controls neither markers nor outline apply. The tip step comes last
    // and needs to be called on every move here, as it measures how long the mouse has rested.
    show_clone_markers(false, false);
    set_arrow_cursor();
    erase_brush_cursor_overlay();
    chrome_tool_tip_step(object->window, *document, *event);
}

int16_t document_cursor_region(WindowObject* object, OktPoint local, bool under_mouse, OktRegion* region)
{
    OktWindowRecord* window = object->window;
    // Leaves before `region` is touched, so the caller's region stays as it was.
    if (window == nullptr || window != front_document_window() || region == nullptr)
        return kMouseRegionNone;
    OktRect content = window->portRect;
    content.bottom = int16_t(content.bottom - kScrollBarSize);
    content.right = int16_t(content.right - kScrollBarSize);
    OktRectRgn(region, &content);
    // Starts from the whole content rectangle and removes what other windows cover; without a
    // visible region the full rectangle stands.
    if (window->visRgn != nullptr)
        OktSectRgn(region, window->visRgn, region);
    if (OktEmptyRgn(region))
        return kMouseRegionNone;
    return under_mouse && OktPtInRect(local, &content) ? kMouseRegionFinal : kMouseRegionAdd;
}

int16_t tool_cursor_id(int16_t kind)
{
    return kind >= 0 && kind < int16_t(std::size(kToolCursorIds)) ? kToolCursorIds[kind]
                                                                  : int16_t(kOktArrowCursor);
}

void set_tool_cursor()
{
    const int16_t kind = general_prefs().brush_cursor_kind;
    // The kind is a stored preference, so it is tested against the table before it is used as an
    // index.
    if (kind >= 0 && kind < int16_t(std::size(kToolCursorIds))) {
        show_cursor(kToolCursorIds[kind]);
        return;
    }
    set_arrow_cursor();
}

void set_grab_cursor()
{
    show_cursor(kCursorGrab);
}
