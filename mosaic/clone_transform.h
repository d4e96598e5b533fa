// mosaic/clone_transform.h: the cloning transforms, solved from point pairs.
//
// A transform carries destination points (where the brush paints) onto
// source points (where it reads), in pixels of the two pictures; pixel i
// covers [i, i + 1). It is solved once in double when the points change and
// then applied by the mapping's users. Points that cannot give a transform
// solve to nothing, and the caller falls back to the offset mapping. Safe
// on any thread: no state outside the arguments.
#pragma once
#include <cstdint>

// How the solved mapping carries a point.
enum class CloneMapKind : uint8_t {
    identity,    // the point itself
    offset,      // plus a whole-pixel offset
    affine,      // clone types 2 to 6
    bilinear,    // clone type 7
    perspective, // clone type 8
};

// A mapping from destination (x, y) to source (u, v):
// - identity: (x, y); offset: (x + offset_h, y + offset_v);
// - affine and perspective: (p, q, w) = m (x, y, 1), (u, v) = (p / w, q / w),
//   with the last row of m (0, 0, 1) for affine; the perspective solve
//   scales m so that w is 1 at the centre of the destination quadrilateral
//   and points where w is not positive lie beyond the horizon;
// - bilinear: (s, t) = the first two rows of m (x, y, 1), the point in the
//   frame of the destination quadrilateral, then
//   u = k[0][0] + k[0][1] s + k[0][2] t + k[0][3] s t, v likewise with k[1].
struct CloneMapping {
    CloneMapKind kind = CloneMapKind::identity;
    int32_t offset_h = 0, offset_v = 0;
    double m[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    double k[2][4] = {};
};

// A point of a pair, in pixels.
struct ClonePointXY {
    double x = 0.0, y = 0.0;
    friend bool operator==(const ClonePointXY&, const ClonePointXY&) = default;
};

// Solves clone type `type` (2 to 8) from the first pairs of `destination` and
// `source` (`count` of each: 2 for types 2 to 5, 3 for type 6, 4 for types 7
// and 8; more are ignored). False, with `out` unchanged, for another type,
// too few points, coincident points, a collinear triangle, a quadrilateral
// that is not strictly convex on either side, or a result that is not finite.
bool solve_clone_transform(uint8_t type, const ClonePointXY* destination, const ClonePointXY* source,
                           int count, CloneMapping* out);

// The source point of (x, y) in double. Beyond the horizon of a perspective
// map both coordinates are -infinity (outside any picture).
void clone_map_point(const CloneMapping& mapping, double x, double y, double* u, double* v);

// A double coordinate in 16.16, rounded, saturated to the 32-bit range; NaN
// gives the most negative value.
int32_t clone_fixed_saturated(double value);
