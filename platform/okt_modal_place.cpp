/*
 * Gives a dialog its opening place, either the caller's point or one worked out from its content
 * size, the screen size and the menu bar height.
 */
#include "platform/okt_modal_place.h"

#include <algorithm>

#include "platform/okt_screen.h"
#include "platform/okt_windows.h"

void OktPlaceModalWindow(OktWindowRecord* window, OktPoint where)
{
    if (where.h > 0 || where.v > 0) {
        OktMoveWindow(window, where.h, where.v, false);
        return;
    }
    OktRect content;
    OktGetWindowBounds(window, kOktContentRgn, &content);
    const OktPoint screen = OktScreenSize();
    const int16_t bar = OktGetMBarHeight();
    const int width = content.right - content.left, height = content.bottom - content.top;
    // A window larger than the free space gets an offset of 0 there, so its top-left corner stays
    // on the screen.
    OktMoveWindow(window, int16_t(std::max(0, (screen.h - width) / 2)),
                  int16_t(bar + std::max(0, (screen.v - bar - height) / 3)), false);
}
