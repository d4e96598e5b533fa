/*
 * Keeps the pen state in the current port and draws lines from it. Setters change that port alone,
 * so the pen state in use changes with the current port. Relative calls read the pen location and
 * pass absolute coordinates to OktMoveTo or OktLineTo. OktLineTo moves the pen, records the line,
 * and then either batches or rasterises it.
 */
#include "platform/okt_pen.h"

#include "platform/okt_draw_internal.h"
#include "platform/okt_raster.h"
#include "platform/okt_regions.h"

void OktPenSize(int16_t width, int16_t height)
{
    okt_draw_internal::current_port().pnSize = OktPoint{height, width};
}

OktPoint OktGetPenSize()
{
    return okt_draw_internal::current_port().pnSize;
}

void OktPenMode(int16_t mode)
{
    okt_draw_internal::current_port().pnMode = mode;
}

void OktPenPat(const OktPattern* pat)
{
    okt_draw_internal::current_port().pnPat = *pat;
}

void OktPenNormal()
{
    OktPort& port = okt_draw_internal::current_port();
    port.pnSize = OktPoint{1, 1};
    port.pnMode = kOktPatCopy;
    port.pnPat = kOktBlackPat;
}

void OktHidePen()
{
    --okt_draw_internal::current_port().pnVis;
}

void OktShowPen()
{
    ++okt_draw_internal::current_port().pnVis;
}

void OktGetPen(OktPoint* pt)
{
    *pt = okt_draw_internal::current_port().pnLoc;
}

void OktMoveTo(int16_t h, int16_t v)
{
    okt_draw_internal::current_port().pnLoc = OktPoint{v, h};
}

void OktMove(int16_t dh, int16_t dv)
{
    const OktPoint at = okt_draw_internal::current_port().pnLoc;
    OktMoveTo(int16_t(at.h + dh), int16_t(at.v + dv));
}

void OktLineTo(int16_t h, int16_t v)
{
    OktPort& port = okt_draw_internal::current_port();
    const OktPoint from = port.pnLoc;
    const OktPoint to{v, h};
    // Moving and recording come before the visibility test, so a hidden pen still advances and its
    // lines are still recorded.
    port.pnLoc = to;
    okt_draw_internal::record_line(port, from, to);
    if (!okt_draw_internal::pen_shown(port))
        return;
    // The batch entry carries no pen size, so only a 1 x 1 pen can use it; other sizes go through
    // a region.
    if (okt_draw_internal::DrawBatch* batch = okt_draw_internal::batch_of(port);
        batch != nullptr && port.pnSize.h == 1 && port.pnSize.v == 1) {
        okt_draw_internal::batch_line(*batch, from, to, {port.pnMode, port.pnPat});
        return;
    }
    OktRegion pixels;
    OktRasterLine(&pixels, from, to, port.pnSize);
    okt_draw_internal::draw_region(port, pixels, {port.pnMode, port.pnPat});
}

void OktLine(int16_t dh, int16_t dv)
{
    const OktPoint at = okt_draw_internal::current_port().pnLoc;
    OktLineTo(int16_t(at.h + dh), int16_t(at.v + dv));
}
