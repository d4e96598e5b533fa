/*
 * Shifts a rectangle back onto the desktop without changing its size. constrain_rect_to_region
 * subtracts the visible part from the whole, and move_off_edge turns the bounds of the remainder
 * into one shift for each axis. When neither axis gives a shift, the desktop's bounding box
 * decides instead.
 */
#include "shell/screen_constrain.h"

#include "platform/okt_regions.h"
#include "platform/okt_windows.h"

namespace {

// How far to move along one axis so that the hidden band [hidden_low,
// hidden_high) stops hanging off the low or the high edge of [low, high).
int16_t move_off_edge(int16_t low, int16_t high, int16_t hidden_low, int16_t hidden_high)
{
    const int16_t size = int16_t(hidden_high - hidden_low);
    // A band touching just one edge tells the direction. For 100 to 300 with 250 to 300 hidden the
    // answer is -50; a band touching both edges or neither gives 0.
    if (hidden_low == low && hidden_high != high)
        return size;
    if (hidden_high == high && hidden_low != low)
        return int16_t(-size);
    return 0;
}

} // namespace

void constrain_rect_to_region(OktRect* rect, const OktRegion* desktop, int16_t menu_bar_height)
{
    if (rect == nullptr || desktop == nullptr)
        return;
    OktRegion whole;
    OktRectRgn(&whole, rect);
    OktRegion visible;
    OktSectRgn(&whole, desktop, &visible);
    if (OktEqualRgn(&visible, &whole))
        return;
    OktRegion hidden;
    OktDiffRgn(&whole, &visible, &hidden);
    OktRect b;
    OktGetRegionBounds(&hidden, &b);
    int16_t dv = move_off_edge(rect->top, rect->bottom, b.top, b.bottom);
    int16_t dh = move_off_edge(rect->left, rect->right, b.left, b.right);
    // A rectangle hanging off a corner leaves an L-shaped remainder whose bounds equal the whole
    // rectangle, so both shifts are 0. With a desktop bottom of 600 and a menu bar of 20, a bottom
    // of 650 then moves up by 30.
    if (dv == 0 && dh == 0) {
        OktRect d;
        OktGetRegionBounds(desktop, &d);
        if (d.bottom + menu_bar_height < rect->bottom)
            dv = int16_t(d.bottom + menu_bar_height - rect->bottom);
        if (d.right < rect->right)
            dh = int16_t(d.right - rect->right);
    }
    *rect = OktRect{int16_t(rect->top + dv), int16_t(rect->left + dh), int16_t(rect->bottom + dv),
                    int16_t(rect->right + dh)};
}

void constrain_rect_to_screens(OktRect* rect)
{
    constrain_rect_to_region(rect, OktGetGrayRgn(), OktGetMBarHeight());
}
