// platform/okt_regions.h: regions, exact sets of pixels.
//
// A region is a set of pixels kept as sorted y-bands: each band covers the
// rows [top, bottom) and holds sorted, disjoint, non-touching x-intervals
// [left, right); neighbouring bands always differ (equal ones are merged), so
// two equal sets have equal representations. An empty region has no band and
// the empty bounding box (0, 0, 0, 0). Coordinates are 16-bit: every result
// is clipped to -32768..32767, so a region can never hold a pixel outside the
// range its bounding box can name.
//
// Every set operation accepts its output as one of its inputs. Window
// visible, clip and update regions are regions of this module.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/okt_types.h"

struct OktRgnSpan {
    int16_t left = 0, right = 0; // [left, right)
    friend constexpr bool operator==(const OktRgnSpan&, const OktRgnSpan&) = default;
};

struct OktRgnBand {
    int16_t top = 0, bottom = 0; // rows [top, bottom)
    uint32_t first = 0;          // index of the band's first span in OktRegion::spans
    uint32_t count = 0;          // at least 1
};

struct OktRegion {
    OktRect bounds{};              // smallest rectangle holding every pixel
    std::vector<OktRgnBand> bands; // top to bottom
    std::vector<OktRgnSpan> spans; // the bands' spans, left to right

    std::span<const OktRgnSpan> spans_of(const OktRgnBand& band) const
    {
        return {spans.data() + band.first, band.count};
    }
};

OktRegion* OktNewRgn();             // empty; null when memory runs out
void OktDisposeRgn(OktRegion* rgn); // null is ignored
void OktCopyRgn(const OktRegion* src, OktRegion* dst);
void OktSetEmptyRgn(OktRegion* rgn);
// The rectangle (left, top, right, bottom); empty when it holds no pixel.
void OktSetRectRgn(OktRegion* rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OktRectRgn(OktRegion* rgn, const OktRect* r);

void OktUnionRgn(const OktRegion* a, const OktRegion* b, OktRegion* dst);
void OktSectRgn(const OktRegion* a, const OktRegion* b, OktRegion* dst);
void OktDiffRgn(const OktRegion* a, const OktRegion* b, OktRegion* dst); // a minus b
void OktXorRgn(const OktRegion* a, const OktRegion* b, OktRegion* dst);
// Moves the region; pixels moved beyond the 16-bit range are dropped.
void OktOffsetRgn(OktRegion* rgn, int16_t dh, int16_t dv);
// Shrinks (positive) or grows (negative) every edge, as insetting a rectangle.
void OktInsetRgn(OktRegion* rgn, int16_t dh, int16_t dv);

bool OktEmptyRgn(const OktRegion* rgn);
bool OktEqualRgn(const OktRegion* a, const OktRegion* b);
bool OktPtInRgn(OktPoint pt, const OktRegion* rgn);
// True when the rectangle shares at least one pixel with the region.
bool OktRectInRgn(const OktRect* r, const OktRegion* rgn);
void OktGetRegionBounds(const OktRegion* rgn, OktRect* bounds);

// The spans of row y, left to right (empty when the row holds no pixel).
std::span<const OktRgnSpan> OktRgnRowSpans(const OktRegion* rgn, int32_t y);
