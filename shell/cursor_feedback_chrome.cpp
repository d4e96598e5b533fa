// shell/cursor_feedback_chrome.cpp: the tool tips of a document window's
// own buttons, shown once the mouse rests on one.
#include "palettes/palette_windows.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/cursor_feedback_internal.h"
#include "shell/document_window.h"
#include "shell/document_window_internal.h"
#include "shell/view_navigation_internal.h"

namespace {

constexpr int16_t kChromeTipList = 401;
constexpr uint32_t kTipRestTicks = 11;
// The bottom strip's tips reach this far from the window's left edge.
constexpr int16_t kBottomStripTipWidth = 240;
// The display mode's picture number is added to this: kPictDisplayNormal gives item 5, the next
// picture item 6.
constexpr int16_t kFirstDisplayModeItem = 5;
constexpr int16_t kNavigatorItem = 8;
constexpr int16_t kZoomItem = 9;

// One record serves all windows, as the mouse can rest in only one place.
ChromeRest& rest()
{
    static ChromeRest state;
    return state;
}

} // namespace

// Any change of window or point restarts the clock, so a rest begun at tick 100 is ready from tick
// 111 if nothing moved. The unsigned subtraction stays right when the tick count wraps: 3 -
// 0xFFFFFFFE is 5. A tip already on screen holds back another.
bool ChromeRest::ready(const OktWindowRecord* at, OktPoint where, uint32_t now, bool tip_shown)
{
    if (window != at || point != where) {
        window = at;
        point = where;
        since = now;
        return false;
    }
    return now - since >= kTipRestTicks && !tip_shown;
}

int16_t chrome_tip_item(OktPoint local, const OktRect& port, int16_t display_mode_picture_id)
{
    // The two buttons are tested before the wider strip, so a point that lies in both gets the
    // button's item and not the zoom item.
    const OktRect first = nav_bottom_button(port, 0);
    if (OktPtInRect(local, &first))
        return int16_t(kFirstDisplayModeItem + display_mode_picture_id - kPictDisplayNormal);
    const OktRect second = nav_bottom_button(port, 1);
    if (OktPtInRect(local, &second))
        return kNavigatorItem;
    // The strip starts at the first button's top edge and runs to the port's bottom; with the
    // port's left at 0 it covers 0 to 239 across.
    if (local.v >= first.top && local.v < port.bottom && local.h >= port.left &&
        local.h < port.left + kBottomStripTipWidth)
        return kZoomItem;
    switch (nav_right_button_at(port, local)) {
    case NavRightButton::TracingPaper:
        return 1;
    case NavRightButton::Grid:
        return 2;
    case NavRightButton::OutputPreview:
        return 3;
    case NavRightButton::Impasto:
        return 4;
    default:
        return 0;
    }
}

void chrome_tool_tip_step(OktWindowRecord* window, const DocumentRecord& document,
                          const OktEventRecord& event)
{
    if (!tool_tips_enabled() || window == nullptr)
        return;
    // This call also updates the rest clock, so it comes before the item lookup and runs even
    // where no item lies under the mouse.
    if (!rest().ready(window, event.where, OktTickCount(), get_tool_tip_window() != nullptr))
        return;
    const int16_t item = chrome_tip_item(event.where, window->portRect, display_mode_picture(document));
    if (item == 0)
        return;
    // Room for a length byte and the 255 characters a counted string can hold.
    uint8_t text[256];
    OktGetIndString(text, kChromeTipList, item);
    (void)show_tool_tip(text, event, window);
}
