// toolkit/bounding_box.h: inclusive bounding boxes of integer points, kept in an IntRect.
//
// Unlike IntRect's own operations these read the record as inclusive bounds: a point is inside
// when left <= x <= right and top <= y <= bottom. The empty box is
// {0x7FFFFFFF, 0x7FFFFFFF, 0x80000001, 0x80000001}. Where a box changes, it is the second argument.
#pragma once
#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

void int_rect_set_empty(IntRect* box);
void int_rect_extend_to_point(const FixedPoint& point, IntRect* box);
// The smallest box holding both.
void int_rect_union_into(const IntRect& a, IntRect* box);
// Max of left and top, min of right and bottom; no emptiness test.
void int_rect_intersect_into(const IntRect& a, IntRect* box);
// True when a lies inside b, shared edges allowed.
bool int_rect_within(const IntRect& a, const IntRect& b);
// Boxes that share an edge overlap.
bool int_rect_disjoint(const IntRect& a, const IntRect& b);
bool int_rect_contains_point(const FixedPoint& point, const IntRect& box);

// Adds v to top and bottom and h to left and right, wrapping at 16 bits.
void offset_mac_rect(OktRect* rect, OktPoint offset);
