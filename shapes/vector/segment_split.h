// shapes/vector/segment_split.h: a new anchor inserted into one segment of a
// shape's outline without changing the drawn curve. User-interface thread only.
#pragma once
#include <cstdint>

struct ShapeRecord;

// The most points an outline grows to: the count is a 16-bit value.
constexpr int32_t kShapeMostPoints = 32766;

// Inserts a point after point `segment` (0 to count - 1) at the 16.16 curve
// parameter `t` of the segment leaving it: a straight segment splits into two
// straight halves whose inner handles sit at their midpoints, a curved one by
// de Casteljau's construction. The new point's flags are a plain cubic
// (0x10000), its extra words those of point `segment`. False, the outline as
// it was, for a segment index out of range, an outline at kShapeMostPoints or
// a block that cannot grow. Opens no undo step and redraws nothing.
bool split_shape_segment(ShapeRecord* shape, int32_t segment, int32_t t);
