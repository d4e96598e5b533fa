// shell/document_window_full_screen.cpp: full-screen mode: one document
// window fills the free area with its image alone, the frame maximized.
//
// On this platform the frame is the desktop, so maximizing it only records
// the state; a maximized document window is one moved to its standard state
// (the free area) through the zoom box's movement.
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/document_window.h"
#include "shell/document_window_internal.h"
#include "shell/docwin_services.h"
#include "shell/main_event_loop.h"

// Switches one document window in and out of full screen, keeping the mode, the window and a busy
// mark in three shared variables. Entering stores the earlier frame and window states in the
// document, and leaving reads them back to undo only what entering changed. Opening or closing a
// document window leaves the mode first, so the stored window pointer does not outlive its window.
uint8_t full_screen_mode = 0;
uint8_t full_screen_busy = 0;
OktWindowRecord* full_screen_window = nullptr;

namespace {

bool document_window_is_maximized(OktWindowRecord* window)
{
    OktRect area{};
    get_free_document_area(&area);
    const OktRect& content = window->contentRect;
    // Covering the area is enough, so a window larger than the free area also counts as maximized.
    return content.top <= area.top && content.left <= area.left && content.bottom >= area.bottom &&
           content.right >= area.right;
}

void maximize_document_window(OktWindowRecord* window)
{
    // The zoom moves the window to its standard state, so that rectangle is refreshed first to
    // follow the present free area.
    get_free_document_area(&window->stdState);
    OktZoomWindow(window, kOktInZoomOut, false);
}

void restore_document_window(OktWindowRecord* window)
{
    OktZoomWindow(window, kOktInZoomIn, false);
}

void relayout_full_screen_window(OktWindowRecord* window)
{
    invalidate_whole_window(window);
    layout_document_window(window);
}

} // namespace

void enter_full_screen_mode()
{
    // A second call while the mode is on acts as the way out.
    if (full_screen_mode != 0) {
        leave_full_screen_mode();
        return;
    }
    OktWindowRecord* window = g_front_document_window;
    DocumentRecord* document = g_front_document;
    if (window == nullptr || document == nullptr)
        return;
    full_screen_busy = 1;
    // Both states are read before anything moves, or leaving would restore the full-screen
    // arrangement.
    document->frame_zoomed_before_full_screen = int16_t(frame_window_maximized());
    document->window_zoomed_before_full_screen = int16_t(document_window_is_maximized(window));
    if (!frame_window_maximized())
        set_frame_window_maximized(true);
    if (document->window_zoomed_before_full_screen != 0)
        restore_document_window(window);
    show_scroll_bars(window, false);
    full_screen_mode = 1;
    full_screen_window = window;
    maximize_document_window(window);
    flush_mouse_events();
    relayout_full_screen_window(window);
    full_screen_busy = 0;
}

void leave_full_screen_mode()
{
    // Doing nothing outside the mode lets callers run this unconditionally.
    if (full_screen_mode == 0)
        return;
    OktWindowRecord* window = full_screen_window;
    DocumentRecord* document = document_for_window(window);
    full_screen_busy = 1;
    // The state is cleared before the window moves, so code reached from here already reads the
    // mode as off.
    full_screen_mode = 0;
    full_screen_window = nullptr;
    if (document != nullptr) {
        if (document->frame_zoomed_before_full_screen == 0)
            set_frame_window_maximized(false);
        restore_document_window(window);
        show_scroll_bars(window, window == g_front_document_window);
        // A window that was maximized before is zoomed back out, to the free area as it is now.
        if (document->window_zoomed_before_full_screen != 0)
            maximize_document_window(window);
        relayout_full_screen_window(window);
        draw_document_window_chrome(window);
    }
    full_screen_busy = 0;
}
