// shell/grabber.cpp: scrolling the front document view by hand, and
// scrolling a view by an amount with the bits that stay visible moved.
#include "shell/grabber.h"

#include <algorithm>
#include <cstdlib>

#include "layers/selection_marquee.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/cursor_feedback.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "shell/render_services.h"
#include "shell/view_navigation.h"

namespace {

struct GrabberState {
    bool grabbing = false;
    OktPoint start; // local to the front document window
    OktPoint last;
    uint32_t start_tick = 0;
};
GrabberState g_grabber;

// The amount along one axis, kept so that the scroll position stays at 0 or
// more and its far edge at the limit or less.
int32_t clamp_scroll_amount(int32_t amount, int32_t position, int32_t far_edge, int32_t limit)
{
    return std::min(std::max(amount, -position), limit - far_edge);
}

// Moves the window's pixels for a scroll of (dh, dv) that leaves part of the
// old view visible, and asks for the rest to be drawn.
void scroll_window_bits(OktWindowRecord* window, DocumentRecord* document, const OktRect& old_image,
                        int32_t dh, int32_t dv)
{
    OktRect drawing = document->window_rect;
    document_view_origin(document, &drawing);
    OktClipRect(&drawing);
    OktRect moved;
    OktUnionRect(&old_image, &document->visible_rect, &moved);
    OktInsetRect(&moved, -1, -1);
    // What was waiting to be drawn moves with the picture.
    OktRegion pending;
    OktCopyRgn(window->updateRgn, &pending);
    OktOffsetRgn(&pending, int16_t(-dh), int16_t(-dv));
    OktCopyRgn(&pending, window->updateRgn);
    OktInvalRgn(&pending);
    OktRegion uncovered;
    OktScrollRect(&moved, int16_t(-dh), int16_t(-dv), &uncovered);
    OktInvalRgn(&uncovered);
    OktClipRect(&window->portRect);
    document->selection_window_rect = picture_rect_to_window_clip(*document, &document->selection_rect);
}

} // namespace

bool grabber_is_click(OktPoint start, OktPoint last, uint32_t elapsed_ticks)
{
    return std::abs(last.h - start.h) < kGrabberClickPixels &&
           std::abs(last.v - start.v) < kGrabberClickPixels && elapsed_ticks < kGrabberClickTicks;
}

void grabber_begin(const OktEventRecord& event)
{
    DocumentRecord* document = front_document();
    if (!document || !document->window)
        return;
    OktSetPort(document->window);
    g_grabber.start = event.where;
    g_grabber.last = g_grabber.start;
    set_grab_cursor();
    g_grabber.grabbing = true;
    g_grabber.start_tick = event.when;
}

void grabber_track()
{
    DocumentRecord* document = front_document();
    if (!g_grabber.grabbing || !document || !document->window)
        return;
    OktSetPort(document->window);
    OktPoint now;
    OktGetMouse(&now);
    if (now == g_grabber.last)
        return;
    const int32_t dh = g_grabber.last.h - now.h;
    const int32_t dv = g_grabber.last.v - now.v;
    g_grabber.last = now;
    scroll_view_by(document->window, document, dh, dv);
    update_scroll_bars(document->window);
}

bool grabber_end()
{
    if (!g_grabber.grabbing)
        return false;
    g_grabber.grabbing = false;
    if (!grabber_is_click(g_grabber.start, g_grabber.last, OktMouseUpTicks() - g_grabber.start_tick))
        return false;
    center_view();
    return true;
}

bool grabber_active()
{
    return g_grabber.grabbing;
}

void center_view()
{
    DocumentRecord* document = front_document();
    if (!document)
        return;
    const FixedPoint centre{int32_t(document->width) << 15, int32_t(document->height) << 15};
    const FixedPoint to = picture_rotated_to_window_point(*document, centre);
    const FixedPoint from = picture_rotated_to_window_point(*document, document->picture_origin);
    scroll_view_by(document->window, document, to.x - from.x, to.y - from.y);
    if (!document->window)
        return;
    update_scroll_bars(document->window);
    OktSetPort(document->window);
    OktInvalRect(&document->window->portRect);
}

void scroll_view_by(OktWindowRecord* window, DocumentRecord* document, int32_t dh, int32_t dv)
{
    if (!document)
        return;
    dv = clamp_scroll_amount(dv, document->view_scroll_origin[0], document->view_scroll_end[0],
                             document->view_scroll_extent[0]);
    dh = clamp_scroll_amount(dh, document->view_scroll_origin[1], document->view_scroll_end[1],
                             document->view_scroll_extent[1]);
    if (dh == 0 && dv == 0)
        return;
    mark_marquee_erased();
    const FixedPoint move = picture_window_vector_to_picture(*document, {dh * 65536, dv * 65536});
    document->picture_origin.x += move.x;
    document->picture_origin.y += move.y;
    // With a current floater or the perspective grid shown, drawing reaches
    // beyond the picture: the whole content moves.
    const OktRect old_image = document->current_floater || (grid_shown && grid_perspective_mode)
                                  ? document->window_rect
                                  : document->visible_rect;
    recompute_view(document, 0);
    if (!window)
        return;
    OktSetPort(window);
    const OktRect& content = document->window_rect;
    if (std::abs(dh) < content.right - content.left && std::abs(dv) < content.bottom - content.top)
        scroll_window_bits(window, document, old_image, dh, dv);
    else
        OktInvalRect(&content);
}
