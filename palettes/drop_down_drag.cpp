// palettes/drop_down_drag.cpp: a click in a selector's box, and dragging a
// cell out of the box or the list onto a custom palette.
#include "palettes/drop_down_list.h"

#include "palettes/custom_palettes.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/drag_outline.h"

namespace {

// The outline dragged, and the square around the click a drag must leave.
constexpr int16_t kDragOutlineSide = 32;
constexpr int16_t kDragSlopHalf = 10;

} // namespace

bool CDropDownListControl::TrackDragOut(const OktEventRecord& event, const OktRect* start, int16_t cell)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // The drag runs in screen coordinates, the outline centred on the click.
    OktSetPort(nullptr);
    const OktPoint at = event.where;
    const OktRect outline{int16_t(at.v - kDragOutlineSide / 2), int16_t(at.h - kDragOutlineSide / 2),
                          int16_t(at.v + kDragOutlineSide / 2), int16_t(at.h + kDragOutlineSide / 2)};
    OktPoint moved{};
    const bool dragged = start != nullptr ? drag_outline_rect(outline, at, *start, &moved, nullptr)
                                          : drag_outline_rect_at(outline, at, kDragSlopHalf, &moved, nullptr);
    OktSetPort(saved);
    if (!dragged)
        return false;
    const OktPoint release{int16_t(at.v + moved.v), int16_t(at.h + moved.h)};
    drop_cell_on_custom_palette(release, this, cell);
    return true;
}

void CDropDownListControl::ClickInBox(OktPoint box_top_left, OktPoint box_bottom_right,
                                      const OktEventRecord& event)
{
    const OktRect box{box_top_left.v, box_top_left.h, box_bottom_right.v, box_bottom_right.h};
    if (TrackDragOut(event, &box, -1))
        return;
    PopUp(box_top_left, box_bottom_right);
}
