// shapes/shape_point.h: one Bézier point of an outline, as shape layers keep
// their points and as the fill outlines of glyphs and shapes are built.
//
// Ten 32-bit words: flags, the anchor and the two control points of the
// segment that leaves this point (it ends at the next point's anchor), all
// 16.16, and three words the outline code neither sets nor reads.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"

// Bits 16-19 of ShapePoint.flags: the kind of the segment leaving the point.
constexpr uint32_t kShapePointKindMask = 0xF0000;
constexpr uint32_t kShapePointCubic = 0x10000; // a cubic segment leaves this point
// The two handles at the anchor are independent.
constexpr uint32_t kShapePointCornerBit = 0x100000;

struct ShapePoint {
    uint32_t flags = 0;
    FixedPoint anchor;
    FixedPoint first_control;  // leaves this point
    FixedPoint second_control; // arrives at the next point
    uint32_t reserved[3] = {};
};
static_assert(sizeof(ShapePoint) == 40);
constexpr int32_t kShapePointBytes = 40;
