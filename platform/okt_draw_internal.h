// platform/okt_draw_internal.h: what the port, pen and shape calls share:
// drawing a pixel set into a port, and recording outlines between
// OktOpenRgn and OktCloseRgn. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_quickdraw.h"
#include "platform/okt_raster.h"
#include "platform/okt_regions.h"

// Outlines recorded between OktOpenRgn and OktCloseRgn: framed shapes are
// combined by exclusive-or, lines kept as edges of an even-odd inside.
struct OktRgnRecording {
    OktRegion shapes;
    std::vector<OktRasterEdge> edges;
};

namespace okt_draw_internal {

// How a pixel set is drawn: with a pattern in one of the pen modes (another
// mode draws as kOktPatCopy), or inverted.
struct Ink {
    int16_t mode = kOktPatCopy;
    OktPattern pat = kOktBlackPat;
};
constexpr Ink kInvertInk{kOktPatXor, kOktBlackPat};

// The current port; never null.
OktPort& current_port();
// Whether the port's pen draws (it is not hidden).
bool pen_shown(const OktPort& port);

// An open OktDrawBatch (platform/okt_draw_batch.h): its port's drawable
// area, worked out once, and the bounds of what it drew.
struct DrawBatch {
    OktPort* port = nullptr;
    const OktPixMap* map = nullptr; // the port's, as it was at the opening
    OktRegion area;
    bool whole_rect = false; // the area is its bounds rectangle
    OktRect drawn{};
    // The last colours the batch turned into pixels.
    OktRGBColor fore{}, back{};
    uint32_t fore_pixel = 0, back_pixel = 0;
    bool colors_known = false;

    void note(const OktRect& r)
    {
        if (r.bottom <= r.top || r.right <= r.left)
            return;
        if (drawn.bottom <= drawn.top) {
            drawn = r;
            return;
        }
        drawn.top = r.top < drawn.top ? r.top : drawn.top;
        drawn.left = r.left < drawn.left ? r.left : drawn.left;
        drawn.bottom = r.bottom > drawn.bottom ? r.bottom : drawn.bottom;
        drawn.right = r.right > drawn.right ? r.right : drawn.right;
    }
};
// The batch open on `port`, or null.
DrawBatch* batch_of(const OktPort& port);
// True when `inner` lies inside `outer` (an empty `inner` does).
bool rect_within(const OktRect& inner, const OktRect& outer);
// A line of a one-pixel pen, and a plain rectangle filled or framed with the
// pen, painted row by row into the batch's port: the pixels OktRasterLine
// and OktRasterRoundRect(Frame) give, without building them as a region.
void batch_line(DrawBatch& batch, OktPoint a, OktPoint b, const Ink& ink);
void batch_rect(DrawBatch& batch, const OktRect& r, const Ink& ink);
void batch_frame(DrawBatch& batch, const OktRect& r, OktPoint pen, const Ink& ink);

// Draws `shape`, in the port's local coordinates, clipped to the port's
// rectangle, visible and clip regions and its pixel map's bounds, and marks
// the pixels drawn on the screen when the map is the screen's.
void draw_region(OktPort& port, const OktRegion& shape, const Ink& ink);
// The part of the port's pixel map that drawing may touch: its bounds, the
// port rectangle, the visible and clip regions.
void port_area(OktPort& port, OktRegion* area);
// The part of the port's pixel map that drawing may touch: the pixel map's
// bounds, the port rectangle, the visible and clip regions, intersected with
// `limit` (local coordinates). Empty when the port has no 32-bit pixels.
void drawable_area(OktPort& port, const OktRegion& limit, OktRegion* area);

// Recording: adds a framed shape to the port's open region, a line to its
// open region and polygon, if any.
void record_shape(OktPort& port, const OktRegion& shape);
void record_line(OktPort& port, OktPoint a, OktPoint b);

} // namespace okt_draw_internal
