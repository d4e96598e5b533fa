// platform/plat_font_contours.h: grouping an outline contour's points into
// the records the outline walk delivers.
//
// A contour's points, each on the curve or a quadratic or cubic control,
// become its start and runs of lines, quadratic splines and cubic curves,
// grouped as the system's native outlines group them (PlatOutlineRecord).
// Any thread: no state.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_fonts.h"

enum class PlatPointKind : uint8_t { kOnCurve, kQuadraticControl, kCubicControl };
struct PlatTaggedPoint {
    int64_t x = 0, y = 0; // font units
    PlatPointKind kind = PlatPointKind::kOnCurve;
};

// The contour of `points` (at least one), closed. Its start is its first
// on-curve point, or, when all are quadratic controls, the midpoint of the
// last and the first. Controls still open at the end curve back to the
// start; a run of lines that returns to the start leaves that last line to
// the walk. Coordinates become 16.16, each kept within the 16-bit range.
// Cubic controls that do not come in pairs are dropped and their end is
// reached by a line.
PlatOutlineContour plat_build_contour(const std::vector<PlatTaggedPoint>& points);
// The same contour built into `into`, whose storage is reused.
void plat_build_contour(const std::vector<PlatTaggedPoint>& points, PlatOutlineContour* into);
