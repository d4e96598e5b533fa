/*
 * Builds and compares integer boxes whose edges belong to the box, starting from an inverted empty
 * box that grows as points are added. Union, intersection and containment are passed on to
 * IntRect's methods.
 */
#include "toolkit/bounding_box.h"

#include <algorithm>
#include <climits>

#include "platform/okt_geometry.h"

void int_rect_set_empty(IntRect* box)
{
    *box = {INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1};
}

void int_rect_extend_to_point(const FixedPoint& point, IntRect* box)
{
    // Each point is tested against both sides, so the first one after int_rect_set_empty gives
    // left = right = x and top = bottom = y.
    box->left = std::min(box->left, point.x);
    box->right = std::max(box->right, point.x);
    box->top = std::min(box->top, point.y);
    box->bottom = std::max(box->bottom, point.y);
}

void int_rect_union_into(const IntRect& a, IntRect* box)
{
    box->Union(a);
}

void int_rect_intersect_into(const IntRect& a, IntRect* box)
{
    box->Intersect(a);
}

bool int_rect_within(const IntRect& a, const IntRect& b)
{
    return a.IsWithin(b);
}

bool int_rect_disjoint(const IntRect& a, const IntRect& b)
{
    return !(a.right >= b.left && a.bottom >= b.top && a.left <= b.right && a.top <= b.bottom);
}

bool int_rect_contains_point(const FixedPoint& point, const IntRect& box)
{
    return box.left <= point.x && point.x <= box.right && box.top <= point.y && point.y <= box.bottom;
}

void offset_mac_rect(OktRect* rect, OktPoint offset)
{
    OktOffsetRect(rect, offset.h, offset.v);
}
