// platform/okt_raster.h: scan conversion of shapes into regions.
//
// Every shape the layer draws or records (rectangles, ovals, round
// rectangles, lines, polygons, their frames) becomes an exact set of pixels
// here, written into a region, so that drawing, clipping and recording share
// one path. The rules, kept by every function:
// - A rectangle (top, left, bottom, right) covers rows top..bottom-1 and
//   columns left..right-1; an empty one covers nothing.
// - An oval or a round rectangle's corner is sampled at pixel centres: pixel
//   (x, y) belongs to the oval inscribed in the rectangle when the point
//   (x + 1/2, y + 1/2) lies inside or on the ellipse through the
//   rectangle's edges. Ovals are therefore symmetric about both axes, and a
//   round rectangle with corners as large as itself is its oval.
// - A frame is the shape minus the shape inset by the pen's width and height,
//   whose corner ovals shrink by twice the pen size (so the inner edge stays
//   parallel to the outer). A pen at least half the shape's size paints all
//   of it.
// - A line from a to b is walked one pixel per step along its longer axis,
//   from the end with the smaller coordinate on that axis (so a to b and b to
//   a are the same pixels); the other coordinate is rounded to nearest, half
//   up. The line paints the union of the pen rectangles whose top-left
//   corners are those pixels. A pen of width or height 0 or less paints
//   nothing.
// - A polygon's inside is sampled at pixel centres by the even-odd rule:
//   pixel (x, y) is inside when a ray from (x + 1/2, y + 1/2) crosses its
//   edges an odd number of times; a centre exactly on an edge belongs to the
//   pixel on the edge's right. A rectangle's polygon therefore covers the
//   same pixels as the rectangle.
// Coordinates are computed in 32 bits and the result is cut to the
// regions' 16-bit range. The destination region is replaced.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/okt_types.h"

struct OktRegion;

// Corner sizes (v = height, h = width) that make a round rectangle its
// inscribed oval: they are clamped to the rectangle's size.
constexpr OktPoint kOktRasterOvalCorners{INT16_MAX, INT16_MAX};

// The round rectangle r with corner ovals corners.h wide and corners.v high
// (0 gives the plain rectangle, kOktRasterOvalCorners the oval).
void OktRasterRoundRect(OktRegion* dst, const OktRect& r, OktPoint corners);
// Its pixels as runs of rows [top, bottom) x [left, right) that do not
// overlap (empty runs among them), into `out` when they are at most
// `capacity`; the number of runs the shape has either way.
struct OktRasterRun {
    int32_t top, bottom, left, right;
};
size_t OktRasterRoundRectRuns(const OktRect& r, OktPoint corners, OktRasterRun* out, size_t capacity);
// Its frame drawn with a pen pen.h wide and pen.v high.
void OktRasterRoundRectFrame(OktRegion* dst, const OktRect& r, OktPoint corners, OktPoint pen);

// The line from a to b drawn with a pen pen.h wide and pen.v high.
void OktRasterLine(OktRegion* dst, OktPoint a, OktPoint b, OktPoint pen);
// The lines joining consecutive points (none for fewer than two points:
// a single point is no line), as one set of pixels.
void OktRasterPolyline(OktRegion* dst, std::span<const OktPoint> points, OktPoint pen);

// A straight edge of an outline.
struct OktRasterEdge {
    OktPoint a, b;
};
// The even-odd inside of a set of edges (they need not join).
void OktRasterEdges(OktRegion* dst, std::span<const OktRasterEdge> edges);
// The even-odd inside of the polygon through the points, closed from the
// last point back to the first.
void OktRasterPolygon(OktRegion* dst, std::span<const OktPoint> points);
