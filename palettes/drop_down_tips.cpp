// palettes/drop_down_tips.cpp: the tip naming the cell under a resting
// pointer in a selector's pop-up. The resting state is shared by all
// selectors, as only one pop-up shows at a time.
#include "palettes/drop_down_list.h"

#include "palettes/palette_windows.h"
#include "platform/okt_events.h"
#include "shell/main_event_loop.h"

namespace {

struct TipRest {
    OktPoint where{-1, -1};
    bool pending = false;
    uint32_t since = 0;
};

TipRest& tip_rest()
{
    static TipRest rest;
    return rest;
}

} // namespace

void CDropDownListControl::Idle(OktEventRecord* event)
{
    if (!tool_tips_enabled() || modal_click_active != 0)
        return;
    TipRest& rest = tip_rest();
    if (event->where != rest.where || event->what == kOktMouseDown) {
        hide_tool_tip();
        rest.pending = false;
        rest.where = event->where;
        return;
    }
    if (!rest.pending) {
        rest.pending = true;
        rest.since = event->when;
        return;
    }
    if (event->when - rest.since <= kToolTipDelay || get_tool_tip_window() != nullptr)
        return;
    rest.pending = false;
    const uint8_t* name = GetCellName(CellAt(event->where));
    if (name != nullptr && name[0] != 0 && window_ != nullptr)
        set_tool_tip_window(show_tool_tip(name, *event, window_));
}
