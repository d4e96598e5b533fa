// Update regions: what a window's content still has to draw, and the
// begin/end pair that restricts drawing to it.
#include "platform/okt_windows_internal.h"

#include "platform/okt_screen.h"

namespace {

OktWindowRecord* current_window()
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    return window_of_port(port);
}

void change_update(const OktRegion* rgn, bool add)
{
    OktWindowRecord* w = current_window();
    if (!w || !rgn)
        return;
    if (add)
        OktUnionRgn(w->updateRgn, rgn, w->updateRgn);
    else
        OktDiffRgn(w->updateRgn, rgn, w->updateRgn);
}

void change_update(const OktRect* r, bool add)
{
    if (!r)
        return;
    OktRegion rgn;
    OktRectRgn(&rgn, r);
    change_update(&rgn, add);
}

} // namespace

void OktBeginUpdate(OktWindowRecord* w)
{
    if (!is_live(w) || w->inUpdate)
        return;
    // The region is taken now, so what the drawing invalidates again makes
    // a new update instead of being lost at the end of this one.
    OktCopyRgn(w->updateRgn, w->updateArea);
    OktSetEmptyRgn(w->updateRgn);
    OktCopyRgn(w->visRgn, w->savedVis);
    OktSectRgn(w->visRgn, w->updateArea, w->visRgn);
    w->inUpdate = true;
}

void OktEndUpdate(OktWindowRecord* w)
{
    if (!is_live(w) || !w->inUpdate)
        return;
    OktCopyRgn(w->savedVis, w->visRgn);
    OktSetEmptyRgn(w->updateArea);
    w->inUpdate = false;
}

void OktInvalRect(const OktRect* r)
{
    change_update(r, true);
}

void OktValidRect(const OktRect* r)
{
    change_update(r, false);
}

void OktInvalRgn(const OktRegion* rgn)
{
    change_update(rgn, true);
}

void OktValidRgn(const OktRegion* rgn)
{
    change_update(rgn, false);
}

void OktFlushUpdates()
{
    OktScreenPresent();
}
