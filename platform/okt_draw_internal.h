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

// Draws `shape`, in the port's local coordinates, clipped to the port's
// rectangle, visible and clip regions and its pixel map's bounds, and marks
// the pixels drawn on the screen when the map is the screen's.
void draw_region(OktPort& port, const OktRegion& shape, const Ink& ink);
// The part of the port's pixel map that drawing may touch: the pixel map's
// bounds, the port rectangle, the visible and clip regions, intersected with
// `limit` (local coordinates). Empty when the port has no 32-bit pixels.
void drawable_area(OktPort& port, const OktRegion& limit, OktRegion* area);

// Recording: adds a framed shape to the port's open region, a line to its
// open region and polygon, if any.
void record_shape(OktPort& port, const OktRegion& shape);
void record_line(OktPort& port, OktPoint a, OktPoint b);

} // namespace okt_draw_internal
