// Lists: the user's clicks and drags, and the drag extension.
#include "platform/okt_lists_internal.h"

#include <algorithm>
#include <cstdlib>

#include "platform/okt_clicks.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_time.h"

namespace {

using okt_list::in_data;

// How far the mouse must move from a click before it counts as dragged.
constexpr int kDragSlop = 3;

enum class Gesture : uint8_t { kOnly, kExtend, kToggle };

Gesture gesture_of(const OktList& l, uint16_t modifiers)
{
    if (l.selFlags & kOktLOnlyOne)
        return Gesture::kOnly;
    if ((modifiers & kOktCmdKey) && !(l.selFlags & kOktLNoDisjoint))
        return Gesture::kToggle;
    if ((modifiers & kOktShiftKey) && !(l.selFlags & kOktLNoExtend))
        return Gesture::kExtend;
    return Gesture::kOnly;
}

bool selectable(const OktList& l, OktCell c)
{
    return !(l.selFlags & kOktLNoNilHilite) || !l.cells[okt_list::index_of(l, c)].empty();
}

bool in_span(OktCell c, OktCell a, OktCell b)
{
    return c.v >= std::min(a.v, b.v) && c.v <= std::max(a.v, b.v) && c.h >= std::min(a.h, b.h) &&
           c.h <= std::max(a.h, b.h);
}

// What one click selects while it lasts: the cells as they were when the
// button went down, and the cells from `from` to the cell under the mouse.
class ClickSelection {
  public:
    ClickSelection(OktList& l, Gesture gesture, OktCell from, bool toggle_on)
        : list_(&l), before_(l.selected), gesture_(gesture), from_(from), toggle_on_(toggle_on)
    {
    }

    // Selects as the gesture does with the mouse over `to` (a cell of the data).
    void apply(OktCell to)
    {
        OktList& l = *list_;
        const bool only_one = l.selFlags & kOktLOnlyOne;
        for (int16_t v = l.dataBounds.top; v < l.dataBounds.bottom; ++v) {
            for (int16_t h = l.dataBounds.left; h < l.dataBounds.right; ++h) {
                const OktCell c{v, h};
                const bool spanned = only_one ? c == to : in_span(c, from_, to);
                bool on = spanned;
                if (gesture_ == Gesture::kToggle)
                    on = spanned ? toggle_on_ : before_[okt_list::index_of(l, c)] != 0;
                okt_list::set_selected(l, c, on && selectable(l, c));
            }
        }
    }

  private:
    OktList* list_; // the list being clicked
    std::vector<uint8_t> before_;
    Gesture gesture_;
    OktCell from_;
    bool toggle_on_;
};

// While a drag is outside the view the list scrolls one row or column
// towards the mouse every kOktListAutoScrollTicks (as its autoscroll flags
// allow): true when it scrolled. The selection then follows to the cell at
// the view's edge; outside the view it changes only by scrolling, so that a
// cell dragged out of the list stays the one selected.
bool scroll_towards(OktList& l, OktPoint mouse, uint32_t* last_scroll)
{
    const OktRect& v = l.rView;
    const int dv = l.listFlags & kOktLDoVAutoscroll ? (mouse.v < v.top       ? -1
                                                       : mouse.v >= v.bottom ? 1
                                                                             : 0)
                                                    : 0;
    const int dh = l.listFlags & kOktLDoHAutoscroll ? (mouse.h < v.left     ? -1
                                                       : mouse.h >= v.right ? 1
                                                                            : 0)
                                                    : 0;
    const uint32_t now = OktTickCount();
    if ((!dv && !dh) || now - *last_scroll < kOktListAutoScrollTicks)
        return false;
    *last_scroll = now;
    const OktRect before = l.visible;
    OktLScroll(int16_t(dv), int16_t(dh), &l);
    return l.visible != before;
}

OktPoint inside(const OktRect& r, OktPoint p)
{
    return OktPoint{int16_t(std::clamp<int>(p.v, r.top, r.bottom - 1)),
                    int16_t(std::clamp<int>(p.h, r.left, r.right - 1))};
}

} // namespace

bool OktLClick(OktPoint pt, uint16_t modifiers, OktList* list)
{
    OktList& l = *list;
    if (okt_list::track_bars(l, pt) || !OktPtInRect(pt, &l.rView))
        return false;
    const uint32_t now = OktTickCount();
    const OktCell cell = okt_list::cell_at(l, pt);
    const bool twice = in_data(l, cell) && cell == l.lastClick && now - l.clikTime <= OktGetDblTime();
    const Gesture gesture = gesture_of(l, modifiers);
    OktCell from = cell;
    if (gesture == Gesture::kExtend && in_data(l, l.anchor))
        from = l.anchor;
    ClickSelection selection(l, gesture, from, !okt_list::is_selected(l, cell));
    if (in_data(l, cell)) {
        selection.apply(cell);
        if (gesture != Gesture::kExtend || !in_data(l, l.anchor))
            l.anchor = cell;
    } else if (gesture == Gesture::kOnly) {
        for (int16_t v = l.dataBounds.top; v < l.dataBounds.bottom; ++v)
            for (int16_t h = l.dataBounds.left; h < l.dataBounds.right; ++h)
                okt_list::set_selected(l, OktCell{v, h}, false);
    }

    OktCell last = cell;
    OktPoint mouse = pt;
    {
        okt_list::PortScope scope(l); // OktGetMouse answers in the list's window
        uint32_t last_scroll = now - kOktListAutoScrollTicks;
        while (OktStillDown()) {
            OktGetMouse(&mouse);
            if (!OktPtInRect(mouse, &l.rView) && !scroll_towards(l, mouse, &last_scroll))
                continue;
            const OktCell over = okt_list::cell_at(l, inside(l.rView, mouse));
            if (in_data(l, over) && over != last) {
                if (!in_data(l, from)) // a drag that began on no cell starts where it meets one
                    selection = ClickSelection(l, gesture, from = over, !okt_list::is_selected(l, over));
                selection.apply(over);
                last = over;
            }
        }
    }
    l.lastClick = last;
    l.clikTime = now;
    l.clikLoc = pt;
    l.mouseLoc = mouse;
    return twice;
}

int32_t OktListExtension(OktList* list, int16_t mode, void* data)
{
    switch (mode) {
    case kOktListSetCellSize:
        OktLCellSize(*static_cast<const OktPoint*>(data), list);
        return 0;
    case kOktListTrackDrag: {
        auto* point = static_cast<OktPoint*>(data);
        const OktPoint start = *point;
        okt_list::PortScope scope(*list);
        OktPoint mouse;
        bool moved = false;
        do {
            OktGetMouse(&mouse);
            moved =
                moved || std::abs(mouse.h - start.h) > kDragSlop || std::abs(mouse.v - start.v) > kDragSlop;
        } while (OktStillDown());
        *point = mouse;
        return moved ? 1 : 0;
    }
    default:
        return 0;
    }
}
