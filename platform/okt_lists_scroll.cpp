// Lists: the scroll bars, which are okt_controls scroll bars beside the
// view. Their value is the first row (column) shown, counted from the
// data's first; their maximum the last first row the data allows.
#include "platform/okt_lists_internal.h"

#include <algorithm>
#include <utility>

#include "platform/okt_controls.h"
#include "platform/okt_geometry.h"

namespace okt_list {

namespace {

// The corner the grow box takes, beside a bar.
constexpr int16_t kGrowBox = 15;
constexpr int16_t kBarWidth = 16;

// The list whose bar is being tracked; the action procedure finds it here.
OktList* g_tracking = nullptr;

OktRect vertical_bar(const OktList& l)
{
    const OktRect& v = l.rView;
    const bool corner = l.hasGrow && !l.hScroll;
    return OktRect{int16_t(v.top - 1), v.right, int16_t(v.bottom + 1 - (corner ? kGrowBox : 0)),
                   int16_t(v.right + kBarWidth)};
}

OktRect horizontal_bar(const OktList& l)
{
    const OktRect& v = l.rView;
    const bool corner = l.hasGrow && !l.vScroll;
    return OktRect{v.bottom, int16_t(v.left - 1), int16_t(v.bottom + kBarWidth),
                   int16_t(v.right + 1 - (corner ? kGrowBox : 0))};
}

// While the list does not draw, its bars change without drawing: they are
// hidden (without erasing) for the change and shown again (without drawing).
template <class Change> void change_bar(const OktList& l, OktControl* bar, Change change)
{
    if (!bar)
        return;
    if (l.drawing) {
        change(bar);
        return;
    }
    OktSetControlVisibility(bar, false, false);
    change(bar);
    OktSetControlVisibility(bar, true, false);
}

int16_t page(int16_t shown)
{
    return int16_t(std::max(1, shown - 1));
}

void scroll_action(OktControl* bar, int16_t part)
{
    OktList& l = *g_tracking;
    const bool vertical = bar == l.vScroll;
    const int16_t shown =
        vertical ? int16_t(l.visible.bottom - l.visible.top) : int16_t(l.visible.right - l.visible.left);
    int16_t step = 0;
    switch (part) {
    case kOktInUpButton:
        step = -1;
        break;
    case kOktInDownButton:
        step = 1;
        break;
    case kOktInPageUp:
        step = int16_t(-page(shown));
        break;
    case kOktInPageDown:
        step = page(shown);
        break;
    default:
        return;
    }
    OktLScroll(vertical ? step : int16_t(0), vertical ? int16_t(0) : step, &l);
}

} // namespace

bool make_bars(OktList& l, bool horizontal, bool vertical)
{
    static const uint8_t kNoTitle[1] = {0};
    // Made hidden so that nothing draws before the list does, then shown
    // without drawing: OktLUpdate draws them with the cells.
    auto make = [&](const OktRect& r) {
        OktControl* bar = OktNewControl(l.port, &r, kNoTitle, false, 0, 0, 0, kOktScrollBarProc, 0);
        if (bar)
            OktSetControlVisibility(bar, true, false);
        return bar;
    };
    if (vertical && !(l.vScroll = make(vertical_bar(l))))
        return false;
    if (horizontal && !(l.hScroll = make(horizontal_bar(l))))
        return false;
    // The vertical bar was placed before the horizontal one was made: both
    // go where they belong now that each knows whether it is alone beside
    // the grow box.
    place_bars(l);
    return true;
}

void dispose_bars(OktList& l)
{
    OktDisposeControl(l.vScroll);
    OktDisposeControl(l.hScroll);
    l.vScroll = l.hScroll = nullptr;
}

void place_bars(OktList& l)
{
    for (auto [bar, r] : {std::pair{l.vScroll, vertical_bar(l)}, std::pair{l.hScroll, horizontal_bar(l)}}) {
        change_bar(l, bar, [&](OktControl* c) {
            OktMoveControl(c, r.left, r.top);
            OktSizeControl(c, int16_t(r.right - r.left), int16_t(r.bottom - r.top));
        });
    }
}

void sync_bars(OktList& l)
{
    change_bar(l, l.vScroll, [&](OktControl* c) {
        OktSetControlMaximum(c, int16_t(max_first_row(l) - l.dataBounds.top));
        OktSetControlValue(c, int16_t(l.visible.top - l.dataBounds.top));
    });
    change_bar(l, l.hScroll, [&](OktControl* c) {
        OktSetControlMaximum(c, int16_t(max_first_col(l) - l.dataBounds.left));
        OktSetControlValue(c, int16_t(l.visible.left - l.dataBounds.left));
    });
}

void draw_bars(OktList& l, const OktRegion* rgn)
{
    for (OktControl* bar : {l.vScroll, l.hScroll}) {
        if (bar && (!rgn || OktRectInRgn(&bar->bounds, rgn)))
            OktDraw1Control(bar);
    }
}

void activate_bars(OktList& l, bool on)
{
    for (OktControl* bar : {l.vScroll, l.hScroll})
        change_bar(l, bar,
                   [&](OktControl* c) { OktHiliteControl(c, on ? kOktControlActive : kOktControlInactive); });
}

bool track_bars(OktList& l, OktPoint pt)
{
    for (OktControl* bar : {l.vScroll, l.hScroll}) {
        if (!bar || !OktPtInRect(pt, &bar->bounds))
            continue;
        const int16_t part = OktTestControl(bar, pt);
        if (part == kOktInThumb) {
            if (OktTrackControl(bar, pt, nullptr) == kOktInThumb) {
                const int16_t value = OktGetControlValue(bar);
                if (bar == l.vScroll)
                    scroll_to(l, l.dataBounds.top + value, l.visible.left);
                else
                    scroll_to(l, l.visible.top, l.dataBounds.left + value);
            }
        } else if (part != kOktNoPart) {
            OktList* const outer = std::exchange(g_tracking, &l);
            OktTrackControl(bar, pt, &scroll_action);
            g_tracking = outer;
        }
        return true;
    }
    return false;
}

} // namespace okt_list
