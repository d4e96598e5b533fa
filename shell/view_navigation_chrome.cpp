// shell/view_navigation_chrome.cpp: clicks on a document window's own
// controls: the buttons at the bottom left and down the right edge, the zoom
// field and slider, and the scroll bars.
#include "mosaic/clone_source.h"
#include "platform/okt_controls.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_textedit.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/enable_rule_services.h"
#include "script/state_binding.h"
#include "shell/about_box.h"
#include "shell/alerts.h"
#include "shell/dialog_slider.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/frontview_services.h"
#include "shell/grid.h"
#include "shell/loop_services.h"
#include "shell/mask_mode.h"
#include "shell/menu_state.h"
#include "shell/navigation_services.h"
#include "shell/view_navigation.h"
#include "shell/view_navigation_internal.h"
#include "shell/window_title.h"

namespace {

// The bottom-left buttons: 16 pixels wide, 17 apart, on the bottom row.
constexpr int16_t kNavBottomButtonWidth = 16;
// One pixel wider than the button, so neighbouring buttons have a gap of one pixel between them.
constexpr int16_t kNavBottomButtonPitch = 17;
// The zoom area: 188 pixels from 34 pixels right of the second button.
constexpr int16_t kNavZoomAreaLeft = kNavBottomButtonPitch + 34;
// In a window whose port starts at 0, the zoom area runs from 51 to 239 across. The field and the
// slider are both looked for inside it.
constexpr int16_t kNavZoomAreaWidth = 188;
// The right-hand column: 14-pixel buttons 15 apart from the top.
constexpr int16_t kNavRightButtonHeight = 14;
// One pixel more than the button's height; nav_right_button_at uses the remainder of a division by
// this pitch to tell a button from the gap below it.
constexpr int16_t kNavRightButtonPitch = 15;
// Message 521 of string list 1: painting is not allowed in this session.
constexpr int16_t kChromePaintingRefusedMessage = 521;
// States redrawn when the output preview flips.
constexpr int kNavPrimaryColorStateId = 197;
constexpr int kNavSecondaryColorStateId = 130;

// Both refusals come before the flag changes, so a refused click leaves the document and its
// display as they were.
void nav_flip_output_preview(DocumentRecord* document)
{
    if (!output_preview_plugin_available()) {
        report_not_available("The output preview");
        return;
    }
    if (!net_painting_allowed()) {
        alert_message(kChromePaintingRefusedMessage);
        return;
    }
    // Any nonzero value counts as on and turns to 0, so after the flip the flag holds exactly 0 or
    // 1. It is set before the redraws below, which follow the change.
    document->output_preview = document->output_preview ? 0 : 1;
    refresh_color_controls(0, 0);
    redraw_state_objects(kNavPrimaryColorStateId, true);
    redraw_state_objects(kNavSecondaryColorStateId, true);
    update_menus();
    draw_document_window_chrome(document->window);
    update_document_window_title(document->window, document);
}

// Once a button is hit the click counts as handled, even when the button can only report that its
// function is not available. False is left for a click on no button, so that the caller can treat
// it as a click elsewhere.
bool nav_right_column_click(DocumentRecord* document, const OktRect& port, const OktEventRecord& event,
                            OktPoint local)
{
    switch (nav_right_button_at(port, local)) {
    case NavRightButton::TracingPaper:
        // Tracing paper shows the clone source, which nothing can choose yet.
        if (clone_source_document() == nullptr)
            report_not_available("Tracing paper");
        else
            toggle_tracing_paper();
        return true;
    case NavRightButton::Grid:
        toggle_grid();
        return true;
    case NavRightButton::OutputPreview:
        nav_flip_output_preview(document);
        return true;
    case NavRightButton::Impasto:
        toggle_impasto_display();
        return true;
    case NavRightButton::KeyPicture:
        about_box(event.modifiers);
        return true;
    case NavRightButton::None:
        return false;
    }
    return false;
}

// The field is tested before the slider. The first click on a closed field opens it, and a click
// while it is open goes to the edit record, where Shift is passed on as the request to extend the
// selection. A click between the field and the slider answers false.
bool nav_zoom_area_click(DocumentRecord* document, const OktEventRecord& event, OktPoint local)
{
    OktRect field;
    zoom_field_rect(&field);
    if (OktPtInRect(local, &field)) {
        if (document->zoom_field == nullptr)
            open_zoom_field(document);
        else
            OktTEClick(local, (event.modifiers & kOktShiftKey) != 0, document->zoom_field->edit);
        return true;
    }
    // A document may have no slider, hence the null test before slider_hit.
    if (document->zoom_slider != nullptr && slider_hit(local, document->zoom_slider)) {
        slider_track_click(document->zoom_slider, &event);
        return true;
    }
    return false;
}

bool nav_bottom_row_click(DocumentRecord* document, const OktRect& port, const OktEventRecord& event,
                          OktPoint local)
{
    // Index 0 and index 1 must match the places nav_bottom_button gives, since hit testing relies
    // on the same rectangles. These rectangles don't overlap, so the order of the tests below does
    // not matter.
    const OktRect mask_button = nav_bottom_button(port, 0);
    const OktRect navigator_button = nav_bottom_button(port, 1);
    if (OktPtInRect(local, &mask_button)) {
        // A refused click still answers true: it landed on the button, and must not be passed on
        // to the controls tested after it.
        if (!net_painting_allowed())
            alert_message(kChromePaintingRefusedMessage);
        else
            mask_mode_popup(0);
        return true;
    }
    if (OktPtInRect(local, &navigator_button)) {
        run_navigator(document, navigator_button);
        return true;
    }
    // With a port bottom of 400 and a left edge of 0, this is 385 to 400 down and 51 to 239
    // across. It is only the outer limit; nav_zoom_area_click decides whether the field or the
    // slider was really hit.
    const OktRect zoom_area{int16_t(port.bottom - kViewScrollBarWidth), int16_t(port.left + kNavZoomAreaLeft),
                            port.bottom, int16_t(port.left + kNavZoomAreaLeft + kNavZoomAreaWidth)};
    return OktPtInRect(local, &zoom_area) && nav_zoom_area_click(document, event, local);
}

// Asks the window's control list first, then filters by reference value, so that any other control
// in the window is left to the tests that follow. On a hit it returns only after track_scroll_bar
// has followed the press to its end.
bool nav_scroll_bar_click(OktWindowRecord* window, OktPoint local)
{
    OktControl* control = nullptr;
    const int16_t part = OktFindControl(local, window, &control);
    if (control == nullptr || part == kOktNoPart)
        return false;
    const int32_t ref = OktGetControlReference(control);
    if (ref != kHorizontalScrollBarRef && ref != kVerticalScrollBarRef)
        return false;
    track_scroll_bar(control, part, local);
    return true;
}

} // namespace

// For a port with its left edge at 0 and its bottom at 400, button 1 is top 385, left 17, bottom
// 400, right 33.
OktRect nav_bottom_button(const OktRect& port, int index)
{
    const auto left = int16_t(port.left + index * kNavBottomButtonPitch);
    return {int16_t(port.bottom - kViewScrollBarWidth), left, port.bottom,
            int16_t(left + kNavBottomButtonWidth)};
}

// Works by division instead of a rectangle for each button. At 29 pixels below the top, 29 / 15
// gives index 1 but the remainder 14 is the gap, so the answer is None; at 30 the index is 2 with
// remainder 0, the output preview button.
NavRightButton nav_right_button_at(const OktRect& port, OktPoint local)
{
    // The test against the top is needed before the division: at 5 pixels above it, -5 / 15 rounds
    // to 0 and the point would pass for the first button.
    if (local.h < port.right - kViewScrollBarWidth || local.h >= port.right || local.v < port.top)
        return NavRightButton::None;
    const int index = (local.v - port.top) / kNavRightButtonPitch;
    if ((local.v - port.top) % kNavRightButtonPitch >= kNavRightButtonHeight)
        return NavRightButton::None;
    switch (index) {
    case 0:
        return NavRightButton::TracingPaper;
    case 1:
        return NavRightButton::Grid;
    case 2:
        return NavRightButton::OutputPreview;
    case 3:
        return NavRightButton::Impasto;
    case 4:
        // The fifth place is a button only while there is a key picture; otherwise a click there
        // falls through as None.
        return key_picture_present() ? NavRightButton::KeyPicture : NavRightButton::None;
    default:
        return NavRightButton::None;
    }
}

// Offers the click to each group in turn, and the first that answers true ends the search. Scroll
// bars come first, then the bottom row, then the right column.
bool document_chrome_click(const OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr)
        return false;
    OktWindowRecord* window = document->window;
    const OktPoint local = event->where;
    const OktRect port = window->portRect;
    // Keeps the document's window the current port while the handlers run, and restores the
    // caller's port on every return path.
    const ViewPortScope port_scope(window);
    // A brush-creator canvas answers only to its zoom field and slider; its scroll bars and
    // buttons are not tested.
    if (document->brush_creator_canvas)
        return nav_zoom_area_click(document, *event, local);
    return nav_scroll_bar_click(window, local) || nav_bottom_row_click(document, port, *event, local) ||
           nav_right_column_click(document, port, *event, local);
}

bool zoom_field_key(const OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->zoom_field == nullptr)
        return false;
    // The character is in the low byte of the message; the higher bits are masked off.
    const auto character = uint8_t(event->message & 0xFF);
    if (character == kOktCharFunctionKey)
        return false;
    // Character 3 is the Enter key and '\r' is Return. zoom_field_changed closes the field, so the
    // edit record must not be used after this call.
    if (character == '\r' || character == 3) {
        zoom_field_changed();
        return true;
    }
    OktTEKey(character, event->modifiers, document->zoom_field->edit);
    return true;
}
