// shell/document_input.cpp: a click in a document window: the window it
// lands in, the part of the window, the view tools of the space bar, and
// the routine of the current tool's table that takes it.
#include "shell/document_input.h"
#include "layers/crop_tool.h"
#include "layers/layer_adjuster.h"

#include "brush/brush_tool.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_tokens.h"
#include "color/dropper.h"
#include "layers/magic_wand.h"
#include "layers/mask_generation.h"
#include "layers/paint_bucket.h"
#include "layers/selection_commands.h"
#include "layers/selection_state.h"
#include "layers/shape_floater.h"
#include "layers/transform_handles.h"
#include "palettes/context_menu.h"
#include "palettes/palette_obj.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shapes/vector/freehand_curve.h"
#include "shapes/vector/pen_tool.h"
#include "shapes/vector/point_drags.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/alerts.h"
#include "shell/document_input_internal.h"
#include "shell/document_input_schemes.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/front_view.h"
#include "shell/grabber.h"
#include "shell/input_services.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/menu_state.h"
#include "shell/rulers.h"
#include "shell/toolbox.h"
#include "shell/view_navigation.h"
#include "shell/window_object.h"

namespace {

constexpr uint8_t kSpaceKeyCode = 49;
constexpr int16_t kNotAllowedMessage = 521;

DocumentRecord* document_of(WindowObject* object)
{
    // The cast is unchecked, so the object must belong to a document window. The document may be
    // null, and both kinds of click test for that before using it.
    return static_cast<DocumentWindowObject*>(object)->document;
}

// The questions of the tool rules, asked of the clicked document.
class DocumentQueries final : public ToolClickQueries {
  public:
    // Keeps both pointers without owning them and tests nothing yet: each hit test runs only when
    // a tool rule asks its question. The object must not outlive the click.
    DocumentQueries(DocumentRecord* document, OktEventRecord* event) : document_(document), event_(event) {}
    bool in_selection() override { return point_in_selection(document_, event_->where, nullptr); }
    int16_t transform_handle() override
    {
        int16_t handle = kNoTransformHandle;
        // The handle counts only when the hit test answers true; otherwise kNoTransformHandle is
        // returned, whatever the test left in `handle`.
        return transform_handle_at(event_->where, &handle) ? handle : kNoTransformHandle;
    }
    bool on_path() override { return hit_test_paths(event_); }
    bool target_unpaintable() override { return brush_target_unpaintable(); }

  private:
    DocumentRecord* document_;
    OktEventRecord* event_;
};

void make_tool_current(int16_t tool)
{
    // Tool 0 means keep the current one, and set_tool is not called for a tool that is already
    // current.
    if (tool != 0 && current_tool != tool)
        set_tool(tool);
}

// The grabber's cmd combinations zoom first.
void zoom_first(OktEventRecord* event, int16_t zoom)
{
    // 0 means no zoom; 1 passes true to the zoom tool and any other value false, the same
    // convention as the kZoom route.
    if (zoom != 0)
        zoom_tool_track(event, zoom == 1);
}

void brush_stroke(WindowObject* object, DocumentRecord* document, OktEventRecord* event)
{
    // A nonzero result from the checks ends the click before the brush sees it, and the tracking
    // byte stays clear.
    if (run_stroke_checks(document) != 0)
        return;
    if (brush_tool_click(event))
        set_tracking_byte(object, true);
}

// Hands the click to the feature the rules chose. Features that go on following the mouse after
// this call need the tracking byte, or document_idle would not run for them; where a handler
// reports success, the byte is set only on true, so a refused click does not block the next one.
// The meaning of `argument` depends on the route: a tool number for the shape selection routes, a
// zoom code for the zoom and grabber routes.
void run_route(WindowObject* object, DocumentRecord* document, OktEventRecord* event,
               const ToolRouteResult& result)
{
    const int16_t argument = result.argument;
    switch (result.route) {
    case ToolRoute::kNone:
        break;
    case ToolRoute::kColourPicker:
        dropper_mouse_down(event, document);
        set_tracking_byte(object, true);
        break;
    case ToolRoute::kLayerAdjuster: {
        // The adjuster sees the modifiers the scheme left it (Shift extends
        // the selection, Option copies).
        OktEventRecord click = *event;
        // Only the bits under kInputModifierMask are replaced by the scheme's; other bits of the
        // field are kept. The change is made in a copy, so the caller's event keeps the keys
        // really held.
        click.modifiers = uint16_t((event->modifiers & ~kInputModifierMask) | result.modifiers);
        (void)drag_floater_or_selection(&click, (result.modifiers & kModOption) != 0, 0, 0);
        break;
    }
    case ToolRoute::kTransformHandleDrag: {
        // The handle is found again under the click and its drag runs.
        int16_t out = 0;
        (void)transform_handle_hit(event, &out);
        break;
    }
    case ToolRoute::kBrushResize:
        track_brush_resize(event);
        break;
    case ToolRoute::kCloneSourcePoints:
    case ToolRoute::kCloneDestinationPoints:
        // One handler serves both sets of points; true selects the source points. It takes the
        // window object, unlike most handlers here, and no tracking byte is set at this level.
        clone_points_click(object, event, result.route == ToolRoute::kCloneSourcePoints);
        break;
    case ToolRoute::kBrushStroke:
        brush_stroke(object, document, event);
        break;
    case ToolRoute::kRectSelection:
        rect_selection_tool_mouse_down(event, argument);
        break;
    case ToolRoute::kOvalSelection:
        oval_selection_tool_mouse_down(event, argument);
        break;
    case ToolRoute::kFreehandTool:
        freehand_tool_mouse_down(event, argument);
        break;
    case ToolRoute::kPathTool:
        path_tool_mouse_down(event, argument);
        break;
    case ToolRoute::kWandSelectAt:
        magic_wand_select_at(event, argument);
        break;
    case ToolRoute::kWandMouseDown:
        if (magic_wand_mouse_down(event))
            set_tracking_byte(object, true);
        break;
    case ToolRoute::kCrop:
        crop_tool_mouse_down(event);
        break;
    case ToolRoute::kShapeToolEvent1:
        pen_tool_event(event);
        break;
    case ToolRoute::kShapeToolEvent2:
        convert_point_tool_event(event);
        break;
    case ToolRoute::kShapeSelectTool:
        // The tool is switched before the click is handled, so the handler runs with the new tool
        // already current.
        make_tool_current(argument);
        shape_selection_click(event);
        break;
    case ToolRoute::kShapePointTool:
        make_tool_current(argument);
        shape_object_selection_click(event);
        break;
    case ToolRoute::kShapeToolMouseDown:
        if (shape_tool_mouse_down(event, argument))
            set_tracking_byte(object, true);
        break;
    case ToolRoute::kShapeMarqueeTool:
        shape_marquee_tool_event(event);
        break;
    case ToolRoute::kTextOrShapeEvent1:
        text_or_shape_tool_event_1(event);
        break;
    case ToolRoute::kTextOrShapeEvent2:
        text_or_shape_tool_event_2(event);
        break;
    case ToolRoute::kTextTool:
        text_tool_mouse_down(event);
        break;
    case ToolRoute::kUnpaintable:
        alert_message(kInputUnpaintableMessage);
        break;
    case ToolRoute::kPaintBucket:
        if (paint_bucket_click(event->where, 0))
            set_tracking_byte(object, true);
        break;
    case ToolRoute::kZoom:
        zoom_tool_track(event, argument == 1);
        break;
    case ToolRoute::kGrabber:
        // The zoom must come before grabber_begin, so that the drag starts from the view as
        // zoomed.
        zoom_first(event, argument);
        grabber_begin(*event);
        set_tracking_byte(object, true);
        break;
    case ToolRoute::kPatternOffset:
        zoom_first(event, argument);
        pattern_offset_drag(event);
        // The byte is left clear once the drag call returns; were it still set,
        // document_mouse_down would ignore the next click.
        set_tracking_byte(object, false);
        break;
    case ToolRoute::kRotate:
        rotate_tool_track(event);
        break;
    case ToolRoute::kPerspectiveGrid:
        perspective_grid_drag(event);
        break;
    }
}

// A click in a document window behind the front one.
void background_window_click(WindowObject* object, OktEventRecord* event)
{
    DocumentRecord* document = document_of(object);
    // The refusal comes first, so while painting is not allowed a click neither picks a colour nor
    // brings the document forward.
    if (!net_painting_allowed()) {
        alert_message(kNotAllowedMessage);
    } else if (document != nullptr) {
        OktRect content = object->window->portRect;
        // The scroll bars are taken off so that a click on them activates the document instead of
        // picking a colour from it.
        content.bottom = int16_t(content.bottom - kScrollBarSize);
        content.right = int16_t(content.right - kScrollBarSize);
        const uint16_t modifiers = event->modifiers & kInputModifierMask;
        if (OktPtInRect(event->where, &content) &&
            background_click_picks_colour(current_tool, modifiers, alt_picks_color != 0,
                                          variant_is_cloning())) {
            // The colour is taken from the clicked document without calling activate_document, so
            // a colour can be picked from a window behind while work goes on in the front one.
            dropper_mouse_down(event, document);
            set_tracking_byte(object, true);
        } else {
            activate_document(document);
        }
    }
    update_menus();
}

// A click outside the image area: the ruler bands, else the chrome.
void outside_image_click(DocumentRecord* document, const OktRect& area, OktEventRecord* event)
{
    const bool rulers = document->ruler_settings != nullptr && document->ruler_settings->shown;
    // The point is already known to lie outside the area, so being short of its right and bottom
    // edges puts it above or to the left, where the bands are. With an area from (20, 20) to (400,
    // 300), a click at h 5, v 100 goes to the rulers and one at h 405, v 100 to the chrome.
    if (rulers && event->where.h < area.right && event->where.v < area.bottom) {
        if (net_painting_allowed())
            ruler_click(event);
        else
            alert_message(kNotAllowedMessage);
        update_menus();
        return;
    }
    document_chrome_click(event);
}

void front_window_click(WindowObject* object, DocumentRecord* document, OktEventRecord* event)
{
    const uint16_t modifiers = event->modifiers & kInputModifierMask;
    // Control must be the only modifier held; with Shift added, for example, the click goes on to
    // the tool rules. The menu is tried before the painting check, so it opens even when painting
    // is refused.
    if (modifiers == kModControl && !document->brush_creator_canvas) {
        const std::unique_ptr<ContextMenuHolder> holder = new_context_menu_holder();
        holder->Run(event, current_tool);
        holder->Release();
        return;
    }
    // The creator's handler gets the first chance at the click; when it answers false, the click
    // goes on as in an ordinary document.
    if (document->brush_creator_canvas && document->brush_creator_handler != nullptr &&
        brush_creator_handler_click(document->brush_creator_handler, event))
        return;
    const OktRect area = document_image_area(object->window, *document);
    if (!OktPtInRect(event->where, &area)) {
        outside_image_click(document, area, event);
        return;
    }
    const bool painting_allowed = net_painting_allowed();
    const ToolClickState click = tool_click_state(*document, modifiers);
    // The space bar is looked at before painting is refused, because space_bar_route is told
    // whether painting is allowed and may still give a view tool. When it gives kNone, the click
    // falls through to the refusal and then the current tool.
    if (key_is_down(kSpaceKeyCode)) {
        const ToolRouteResult view_tool = space_bar_route(click, painting_allowed);
        if (view_tool.route != ToolRoute::kNone) {
            run_route(object, document, event, view_tool);
            return;
        }
    }
    if (!painting_allowed) {
        alert_message(kNotAllowedMessage);
        return;
    }
    DocumentQueries queries(document, event);
    // The queries live on the stack just for this call, which routes the click and runs the chosen
    // feature; the menus are updated after it, as the feature may have changed the tool.
    run_route(object, document, event, route_tool_click(click, queries));
    update_menus();
}

} // namespace

// The window's image area: its port rectangle less the scroll bars and the
// chrome margins (not in full-screen mode), less the ruler bands.
OktRect document_image_area(const OktWindowRecord* window, const DocumentRecord& document)
{
    OktRect area = window->portRect;
    if (!full_screen_mode) {
        area.bottom = int16_t(area.bottom - kScrollBarSize);
        area.right = int16_t(area.right - kScrollBarSize);
        if (document.brush_creator_canvas) {
            area.top = int16_t(area.top + kCreatorMarginTop);
            area.left = int16_t(area.left + kCreatorMarginLeft);
            area.bottom = int16_t(area.bottom - kCreatorMarginBottom);
            area.right = int16_t(area.right - kCreatorMarginRight);
        }
    }
    if (document.ruler_settings != nullptr && document.ruler_settings->shown) {
        // The bands are added to any creator margins already taken off, and they apply in
        // full-screen mode too.
        area.top = int16_t(area.top + kRulerBand);
        area.left = int16_t(area.left + kRulerBand);
    }
    return area;
}

ToolClickState tool_click_state(const DocumentRecord& document, uint16_t modifiers)
{
    // Gathers the global tool settings into one value, so the routing rules read this copy. The
    // modifiers are stored as given; front_window_click masks them with kInputModifierMask
    // beforehand.
    ToolClickState click;
    click.tool = current_tool;
    click.modifiers = modifiers;
    click.alt_picks_color = alt_picks_color != 0;
    click.brush_creator = document.brush_creator_canvas != 0;
    click.cloning = variant_is_cloning();
    click.pattern = document.is_pattern != 0;
    click.selection_mode = selection_tool_mode;
    click.wand_mode = get_wand_selection_mode();
    return click;
}

void set_tracking_byte(WindowObject* object, bool on)
{
    object->wants_idle = on ? 1 : 0;
}

void document_mouse_down(WindowObject* object, OktEventRecord* event)
{
    // This test must stay first: a second click during tracking would otherwise send commands and
    // start another feature over the one still running.
    if (object->wants_idle)
        return;
    // The pending palette command and zoom field are dealt with before the click is routed, and
    // before the front window is compared, so both steps see their results.
    palette_object_send_command();
    zoom_field_changed();
    if (object->window != front_document_window()) {
        background_window_click(object, event);
        return;
    }
    // A front window without a document ignores the click.
    if (DocumentRecord* document = document_of(object))
        front_window_click(object, document, event);
}
