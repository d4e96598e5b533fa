// shell/document_window_callbacks.cpp: the document kind's window-object
// callbacks (activation, update, close box, drag, grow and zoom box) and the
// drawing of a document window.
#include <algorithm>
#include <vector>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/transform_handles.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/cursor_feedback.h"
#include "shell/document_input.h"
#include "shell/document_window.h"
#include "shell/document_window_internal.h"
#include "shell/docwin_services.h"
#include "shell/frontview_services.h"
#include "shell/info_box.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/menu_state.h"
#include "shell/monitors.h"
#include "shell/render_services.h"
#include "shell/rulers.h"
#include "shell/toolbox.h"
#include "shell/view_navigation.h"
#include "shell/view_render.h"
#include "shell/window_object.h"

namespace {

// Answers window events for document windows and repaints their contents. Each callback starts
// from the window object and finds the document through it or through its window. Grow and zoom
// box note the old content origin, change the size, and then share one routine that lays the
// window out again and redraws what depends on its size. Activation and dragging can make another
// document the front one. Redrawing works in layers within the window's own port: margins and
// image, then floater handles, rulers and finally the chrome.
constexpr int16_t kMessagePaintingNotAllowed = 521;
constexpr int16_t kTokenCloseDocument = 57;
constexpr int16_t kToolLayerAdjuster = 2;
constexpr int16_t kHandleSize = 7;
// A brush-creator canvas's chrome for the standard size (width, height).
constexpr int16_t kCreatorChromeWidth = 404, kCreatorChromeHeight = 83;
constexpr int16_t kCreatorMinimumWidth = 737, kCreatorMinimumHeight = 516;

// The cast is unchecked, so this may only be given objects of the document kind; a null object
// gives null.
DocumentRecord* document_of_object(WindowObject* object)
{
    return object != nullptr ? static_cast<DocumentWindowObject*>(object)->document : nullptr;
}

// The chrome's state after a size change.
void after_document_window_resize(OktWindowRecord* window, DocumentRecord* document, OktPoint old_origin)
{
    // The creator's handler is told how far the content origin moved, down and to the right,
    // instead of having the whole window invalidated.
    if (document->brush_creator_handler != nullptr) {
        const OktPoint delta{int16_t(window->contentRect.top - old_origin.v),
                             int16_t(window->contentRect.left - old_origin.h)};
        brush_creator_handler_window_moved(document->brush_creator_handler, delta);
    } else {
        invalidate_whole_window(window);
    }
    // Layout comes first: it sets the content rectangle, moves the bars and slider and recomputes
    // the view. Updating the bars or drawing the chrome before it would use the old places.
    layout_document_window(window);
    update_rotation_display(true);
    update_scroll_bars(window);
    info_refresh_for_tool();
    draw_document_window_chrome(window);
}

OktPoint window_content_origin(const OktWindowRecord* window)
{
    return OktPoint{window->contentRect.top, window->contentRect.left};
}

void draw_floater_handle_box(const FixedPoint& p)
{
    const int16_t h = int16_t(view_round(p.x)), v = int16_t(view_round(p.y));
    // Right and bottom are exclusive, hence the extra 1: a point at h 100 gives 97 to 104, seven
    // pixels with 100 in the middle.
    const OktRect box{int16_t(v - kHandleSize / 2), int16_t(h - kHandleSize / 2),
                      int16_t(v + kHandleSize / 2 + 1), int16_t(h + kHandleSize / 2 + 1)};
    OktPaintRect(&box);
}

// Called for each selected floater; context is the DocumentRecord that
// draw_selected_floater_handles passes, and the XOR pen must already be set.
void draw_floater_handles(FloaterRecord* floater, void* context)
{
    if ((floater->flags & kFloaterHidden) != 0)
        return;
    const DocumentRecord& document = *static_cast<const DocumentRecord*>(context);
    if (floater_has_pending_transform(floater)) {
        // On the source's rectangle as the transform shows it.
        FixedPoint points[kTransformHandleCount];
        if (transform_handle_points(floater, points))
            for (const FixedPoint& p : points)
                draw_floater_handle_box(picture_to_window_fixed(document, p));
        // Returns even when no handle points were obtained, so a floater with a pending transform
        // never gets handles on its plain bounds.
        return;
    }
    OktRect bounds{};
    get_floater_bounds(floater, &bounds);
    FixedPoint corners[4];
    picture_rect_corners_to_window(document, bounds, corners);
    // Corners (left, top), (right, top), (left, bottom), (right, bottom) and
    // the mid-points of the four sides.
    const FixedPoint& lt = corners[0];
    const FixedPoint& rt = corners[1];
    const FixedPoint& lb = corners[2];
    const FixedPoint& rb = corners[3];
    const auto mid = [](const FixedPoint& a, const FixedPoint& b) {
        // The sum is made in 64 bits: two 16.16 coordinates of 20000 pixels are 1310720000 each,
        // and together they exceed a 32-bit integer.
        return FixedPoint{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
    };
    for (const FixedPoint& p : {lt, rt, lb, rb, mid(lt, rt), mid(rt, rb), mid(rb, lb), mid(lb, lt)})
        draw_floater_handle_box(p);
}

} // namespace

// Handles both halves of a window switch. An activate event targets its own window unless that is
// already in front; a deactivate event of the front window targets the window taking over, if that
// is another document window.
void document_activate(WindowObject* object, OktEventRecord* event)
{
    OktWindowRecord* window = object->window;
    OktWindowRecord* target = nullptr;
    if ((event->modifiers & kOktActiveFlag) != 0) {
        if (window != g_front_document_window)
            target = window;
    } else if (window == g_front_document_window) {
        OktWindowRecord* named = OktWindowFromHWND(event->message);
        if (named != nullptr && named != window && is_document_window(named))
            target = named;
    }
    // With no target, as when a palette or dialog takes over, the front document stays and only
    // the menus are refreshed.
    DocumentRecord* document = document_for_window(target);
    if (document == nullptr) {
        update_menus();
        return;
    }
    leave_full_screen_mode();
    clear_brush_cursor_if_brush_tool();
    select_document_window(target);
    if (OktWindowRecord* old = g_front_document_window) {
        // The highlight goes off before the chrome is drawn, because the drawing reads it to
        // decide whether the scroll bars show.
        OktHiliteWindow(old, false);
        draw_document_window_chrome(old);
    }
    OktHiliteWindow(target, true);
    set_front_document(document, target);
}

void document_update(WindowObject* object, OktEventRecord*)
{
    DocumentRecord* document = document_of_object(object);
    if (document == nullptr)
        return;
    // A creator canvas without a handler falls through to the ordinary redraw.
    if (document->brush_creator_canvas != 0 && document->brush_creator_handler != nullptr)
        brush_creator_handler_draw(document->brush_creator_handler, object->window->visRgn);
    else
        redraw_document_window(document);
}

void document_close_box(WindowObject* object)
{
    if (!net_painting_allowed()) {
        alert_message(kMessagePaintingNotAllowed);
        return;
    }
    // The token is recorded only after the close succeeds, so a close the user cancels leaves
    // nothing in the recording. The object is not read again after the close.
    if (object->window == g_front_document_window && close_front_document())
        record_token(kTokenCloseDocument);
}

void document_drag(WindowObject* object, OktEventRecord* event)
{
    OktWindowRecord* window = object->window;
    // During an interaction a background window stays put, since dragging it would change the
    // front document; the front window can still be moved.
    if (window != g_front_document_window && interaction_in_progress())
        return;
    OktDragWindow(window, event->where, &all_screens_rect);
    if (window != g_front_document_window) {
        if (DocumentRecord* document = document_of_object(object))
            set_front_document(document, window);
    }
}

void document_grow(WindowObject* object, OktEventRecord* event)
{
    OktWindowRecord* window = object->window;
    DocumentRecord* document = document_of_object(object);
    if (document == nullptr)
        return;
    // The busy flag keeps the program's own maximizing or restoring of the frame from ending the
    // mode. Clearing the state before the layout below lets the window get its bars and buttons
    // back.
    if (full_screen_busy == 0 && full_screen_mode != 0 &&
        (!frame_window_maximized() || window == full_screen_window)) {
        // The user resized the window: full-screen mode is over, with nothing restored.
        full_screen_mode = 0;
        full_screen_window = nullptr;
    }
    const bool creator = document->brush_creator_canvas != 0;
    // Top and left hold the smallest height and width, bottom and right the largest.
    const OktRect limits{creator ? kCreatorMinimumHeight : kGrowMinimumSide,
                         creator ? kCreatorMinimumWidth : kGrowMinimumSide, 32767, 32767};
    const uint32_t size = OktGrowWindow(window, event->where, &limits);
    if (size == 0)
        return;
    const OktPoint old_origin = window_content_origin(window);
    // The low word is the width and the high word the height: 0x01F40320 makes the window 800 wide
    // and 500 high.
    OktSizeWindow(window, int16_t(size & 0xFFFF), int16_t(size >> 16), true);
    after_document_window_resize(window, document, old_origin);
}

void document_zoom_box(WindowObject* object, bool zoom_out)
{
    OktWindowRecord* window = object->window;
    DocumentRecord* document = document_of_object(object);
    if (window != g_front_document_window || document == nullptr)
        return;
    // The standard size is worked out afresh before the zoom, so that it fits the image's present
    // zoom and the window's present screen.
    if (zoom_out)
        standard_window_size(window);
    const OktPoint old_origin = window_content_origin(window);
    OktZoomWindow(window, zoom_out ? kOktInZoomOut : kOktInZoomIn, false);
    after_document_window_resize(window, document, old_origin);
}

void standard_window_size(OktWindowRecord* window)
{
    DocumentRecord* document = document_for_window(window);
    if (document == nullptr)
        return;
    const OktRect bounds = window->contentRect;
    // The screen that holds most of the window limits it.
    OktRect limit{};
    int32_t best_area = -1;
    for (const OktRect& screen : system_monitors()) {
        OktRect common{};
        if (!OktSectRect(&screen, &bounds, &common))
            continue;
        const int32_t area = int32_t(common.right - common.left) * (common.bottom - common.top);
        // On equal areas the first screen stays. A window 600 high with 500 columns on one screen
        // and 300 on the next compares 300000 with 180000 and takes the first.
        if (area > best_area) {
            best_area = area;
            limit = screen;
        }
    }
    // Still -1 only when the window touches no screen; the free document area then sets the limit.
    if (best_area < 0)
        get_free_document_area(&limit);
    const int16_t menu_bar = OktGetMBarHeight();
    limit.top = std::max<int16_t>(limit.top, menu_bar);
    int16_t image_h = document->width, image_v = document->height;
    picture_zoom_point(*document, &image_h, &image_v);
    const bool creator = document->brush_creator_canvas != 0;
    // The creator's 404 is its margins 380 and 9 plus a 15-pixel bar, and 83 is 34 + 34 + 15. An
    // ordinary 800 x 600 image at 100 % needs 815 x 615.
    const int32_t width = image_h + (creator ? kCreatorChromeWidth : kScrollBarSize);
    const int32_t height = image_v + (creator ? kCreatorChromeHeight : kScrollBarSize);
    OktRect standard{bounds.top, bounds.left, int16_t(bounds.top + height), int16_t(bounds.left + width)};
    // The top left corner stays where it is and only the far edges are trimmed: left 1000 and
    // width 815 on a screen ending at 1600 gives right 1600, not 1815.
    standard.right = std::min(standard.right, limit.right);
    standard.bottom = std::min(standard.bottom, limit.bottom);
    window->stdState = standard;
}

// Erases in the current port, so the caller must have set it to the document's window.
void paint_view_margins(DocumentRecord* document)
{
    const OktRect& content = document->window_rect;
    OktRect visible{};
    if (!OktSectRect(&document->visible_rect, &content, &visible)) {
        OktEraseRect(&content);
        return;
    }
    // The top and bottom strips run the full width, the side strips only the image's height, so
    // they neither overlap nor touch the image. With content 800 x 500 and the image at 150 to 650
    // across and 100 to 400 down, the side strips cover rows 100 to 400.
    const OktRect strips[4] = {
        {content.top, content.left, visible.top, content.right},
        {visible.bottom, content.left, content.bottom, content.right},
        {visible.top, content.left, visible.bottom, visible.left},
        {visible.top, visible.right, visible.bottom, content.right},
    };
    for (const OktRect& strip : strips) {
        // A strip is empty where the image reaches that edge of the content.
        if (strip.bottom > strip.top && strip.right > strip.left)
            OktEraseRect(&strip);
    }
}

void draw_document_view(DocumentRecord* document)
{
    paint_view_margins(document);
    render_document_view(document, nullptr, nullptr);
}

// Because the pen is XOR, a second call with nothing changed removes the handles again. The pen is
// set back to normal afterwards so that later drawing does not invert.
void draw_selected_floater_handles(DocumentRecord* document)
{
    if (document == nullptr || document != g_front_document || g_show_floater_marquee == 0)
        return;
    OktPenNormal();
    OktPenMode(kOktPatXor);
    for_each_selected_floater(draw_floater_handles, document);
    OktPenNormal();
}

void redraw_document_window(DocumentRecord* document)
{
    if (document == nullptr || document->window == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(document->window);
    draw_document_view(document);
    if (document == g_front_document) {
        // The view was painted over the brush outline.
        forget_brush_cursor_overlay();
        // The view has just painted over any old handles, so this XOR pass shows them; without
        // that repaint it would erase them.
        if (current_tool == kToolLayerAdjuster && document->current_floater != nullptr)
            draw_selected_floater_handles(document);
    }
    // Rulers and guides follow the view, which would otherwise cover them.
    if (document->ruler_settings != nullptr && document->ruler_settings->shown != 0)
        refresh_rulers_and_guides(document);
    draw_document_window_chrome(document->window);
    // The caller's port is put back, as a redraw can come while another window is being drawn in.
    OktSetPort(saved);
}
