// mosaic/clone_mapping.h: the one mapping from destination points to the
// clone source.
//
// The clone type (the current variant's clone-type, 0 to 8) picks a
// transform class by the number of point pairs it uses: 0 the point itself,
// 1 the point plus the first clone offset pair, 2 two pairs (types 2 to 5:
// rotation and scale, scale, rotation, mirrored rotation), 3 three pairs (the
// affine map, type 6), 4 four pairs (the bilinear map, type 7, or the
// perspective map, type 8). update_clone_mapping solves the transform in
// double from the clone points; every caller then maps through it in 16.16.
// Points that cannot give the transform (too few, coincident, collinear or
// folded) fall back to the offset mapping of class 1, and mapped points
// beyond the 16.16 range saturate, so that they read as outside the source.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "mosaic/clone_transform.h"
#include "toolkit/fixed_point.h"

constexpr int16_t kCloneClassNone = 0;
constexpr int16_t kCloneClassOffset = 1;
constexpr int16_t kCloneClassTwoPoint = 2;
constexpr int16_t kCloneClassThreePoint = 3;
constexpr int16_t kCloneClassFourPoint = 4;
// Clone types 0 to 8; 7 is bilinear, 8 perspective.
constexpr uint8_t kCloneTypeCount = 9;
constexpr uint8_t kCloneTypeBilinear = 7;
constexpr uint8_t kCloneTypePerspective = 8;

// The transform class of the clone type in force (0 to 4); one global, two names.
extern int16_t clone_transform_class;
inline int16_t& current_clone_type = clone_transform_class;

// The current variant's clone-type (0 to 8).
uint8_t clone_type_code();
// The transform class of a clone type: 0, 1, 2, 2, 2, 2, 3, 4, 4; 0 outside 0 to 8.
int16_t clone_class_of_type(uint8_t type);

// Sets the clone type (0 to 8; any other value changes nothing): the
// variant's clone-type, the transform class and the mapping. `from_variant`
// is 1 when choosing a variant passes the variant's own type, 0 from the
// "Set Clone Type" command, which also reselects the paint chain so that the
// next stroke takes the type's row routine.
void set_clone_type(uint8_t type, int16_t from_variant);

// Solves the mapping again from the class, the clone points and the offsets;
// called whenever any of them or the clone source changed.
void update_clone_mapping();

// The mapping as solved for the class, the clone type, the points and the
// offsets now in force (solved again first when any of them changed).
const CloneMapping& clone_mapping();

// Maps a 16.16 destination point to the clone source (saturating).
void map_clone_point(FixedPoint in, FixedPoint* out);
// The same for whole pixels: the source pixel under the mapped centre of
// destination pixel (x, y).
void map_clone_point_args(int32_t x, int32_t y, int32_t* out_x, int32_t* out_y);
// The same mapping for the dab engines (16.16 in, 16.16 out).
void sample_clone_source(const FixedPoint& in, FixedPoint* out);
